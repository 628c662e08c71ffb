// The grader's test file: plain text, one test per block.
//
//     # The paint assignment
//     test strokes
//       script strokes.txt        # an event script, beside the test file
//       timeout 10
//       env PAINT_TICKS=5
//       args --level 2            # the program's arguments
//       output trailing-space     # exact (default), trailing-space, regex, ignore
//       clock script              # the program's time is the script's
//       points 2
//
// A block begins with "test NAME" and runs to the next one. A script can also
// stand inline, between a line "script" and a line "end". Anything that
// cannot be read is refused with the file, the line and the reason.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace grade {

// How a run's standard output is held against the expected one.
enum class OutputRule { Exact, TrailingSpace, Regex, Ignore };

struct TestCase {
    std::string name;
    int line = 0;                        // where the block begins
    std::string script;                  // the event script's text (may be empty)
    std::vector<std::string> snapshots;  // the pictures its snapshot lines write
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> arguments;  // the program's command line after its name
    double timeoutSeconds = 10;
    long memoryMegabytes = 2048;
    OutputRule output = OutputRule::Exact;
    std::vector<std::string> expectedLines;  // with OutputRule::Regex
    bool compareStatus = true;
    bool comparePictures = true;
    long tolerancePixels = 0;   // differing pixels allowed
    int toleranceDistance = 0;  // a channel may differ by this much
    double points = 1;
    bool scriptClock = false;  // the script's time (its first line "clock script")
};

// Reads the test file at path; on a fault throws std::runtime_error with
// "FILE, line N: reason".
std::vector<TestCase> readTestFile(const std::string& path);

// The same, from text; name is what messages call the file, and folder is
// where "script FILE" lines are looked up.
std::vector<TestCase> parseTestFile(const std::string& text, const std::string& name,
                                    const std::string& folder);

// The file names that "snapshot FILE" lines of an event script write.
std::vector<std::string> snapshotNames(const std::string& script);

}  // namespace grade
