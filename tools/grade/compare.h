// Holding a run's output and pictures against the reference run's.
#pragma once

#include <string>

#include "testfile.h"

namespace grade {

struct OutputVerdict {
    bool same = true;
    int line = 0;         // the first line that differs (1-based), 0 when same
    std::string message;  // what differs, for the report
};

// Compares output with the expected one by the test's rule (the regex rule
// holds it against the test's expect lines instead).
OutputVerdict compareOutput(const TestCase& test, const std::string& expected,
                            const std::string& output);

struct PictureVerdict {
    bool same = true;
    bool missing = false;  // the run wrote no such picture
    long differing = 0;    // pixels beyond the colour distance
    std::string message;
};

// Compares the PNG files expectedPath and actualPath within the test's
// tolerance; when they differ and diffPath is not empty, writes there the
// expected picture, the submitted one and the differences side by side.
PictureVerdict comparePictures(const TestCase& test, const std::string& expectedPath,
                               const std::string& actualPath, const std::string& diffPath);

}  // namespace grade
