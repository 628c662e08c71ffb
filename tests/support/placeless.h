// Ways to run a program whose failure's place cannot be read, for the tests
// that its report is then exactly as without a place: a stripped copy of the
// program, and the program with a libdw.so.1 that is no shared object first
// on LD_LIBRARY_PATH, so that loading libdw fails (only where the program
// does not load libdw as it starts).
#ifndef TESTS_SUPPORT_PLACELESS_H
#define TESTS_SUPPORT_PLACELESS_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "subprocess.h"

struct PlacelessRun {
    std::string what;
    std::string program;
    /// Variables to set for the run.
    std::map<std::string, std::string> environment;
};

/// True when `program`, run without the console and with nothing to do
/// (TEST_ACTION unset) with `folder` first on LD_LIBRARY_PATH, starts and
/// ends well, so that it loads the folder's libdw.so.1 only when a report
/// reads a place. A build whose programs link GStreamer, which needs libdw,
/// loads it as it starts.
inline bool loadsLibDwOnlyToReport(const std::string& program, const std::string& folder) {
    ProcessOptions options = plainMode();
    options.environment["TEST_ACTION"] = std::nullopt;
    options.environment["LD_LIBRARY_PATH"] = folder;
    return runProcess({program}, options).exitStatus == 0;
}

/// The runs of one program, with the scratch folder that holds the stripped
/// copy and the false libdw; the folder is removed with the object.
class PlacelessRuns {
public:
    explicit PlacelessRuns(const std::string& program) {
        char pattern[] = "/tmp/placeless.XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        folder = pattern;
        std::string stripped = (folder / "stripped").string();
        ProcessResult strip = runProcess({"/usr/bin/strip", "-o", stripped, program});
        std::ofstream(folder / "libdw.so.1") << "not a shared object\n";
        if (strip.exitStatus != 0) return;
        runs = {{"a stripped copy", stripped, {}}};
        if (loadsLibDwOnlyToReport(program, folder.string())) {
            runs.push_back(
                {"libdw cannot be loaded", program, {{"LD_LIBRARY_PATH", folder.string()}}});
        }
    }
    ~PlacelessRuns() {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    PlacelessRuns(const PlacelessRuns&) = delete;
    PlacelessRuns& operator=(const PlacelessRuns&) = delete;

    /// Empty when the folder or the stripped copy could not be made.
    std::vector<PlacelessRun> runs;

private:
    std::filesystem::path folder;
};

#endif
