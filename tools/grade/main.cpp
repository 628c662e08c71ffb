// supportlib-grade: grades a class's programs against a reference.
//
//     supportlib-grade [-j N] [-o FOLDER] [--shard K/N] REFERENCE TESTS SUBMISSIONS
//     supportlib-grade merge FOLDER SHARD...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "grader.h"
#include "report.h"

namespace {

const char* const kUsage =
    "usage: supportlib-grade [-j N] [-o FOLDER] [--shard K/N] REFERENCE TESTS SUBMISSIONS\n"
    "       supportlib-grade merge FOLDER SHARD...\n"
    "Builds and runs the reference and every submission (a source file or a folder\n"
    "each, in the folder SUBMISSIONS) for every test of the file TESTS, compares\n"
    "their output, exit status and pictures, and writes FOLDER/index.html,\n"
    "results.json and junit.xml (FOLDER is grades unless -o names it).\n"
    "  -j N         grade N submissions at once (default: one per processor)\n"
    "  --shard K/N  grade only the K-th of N equal shares, for merge to join\n";

// Exits with 2, the status main also returns for an exception, so that 0 and 1 keep the meaning
// gradeClass gives them. Since it never returns, callers can go on as if the value were valid.
[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "supportlib-grade: %s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

// Accepts 1 to 100000. strtol leaves end at the first character it could not use, so "12x" is
// turned down for the x left over. A number too big for a long comes back as the largest long and
// fails the upper limit, which also keeps the cast to int exact.
int wholeNumber(const std::string& text, const std::string& option) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 100000)
        usageError(option + " wants a whole number above 0");
    return int(value);
}

// "2/4" splits at the first slash into shard 2 of shards 4. In "2/4/8" the second part is "4/8",
// which wholeNumber refuses.
void readShard(const std::string& text, grade::GradeOptions& options) {
    size_t slash = text.find('/');
    if (slash == std::string::npos) usageError("--shard wants K/N");
    options.shard = wholeNumber(text.substr(0, slash), "--shard");
    options.shards = wholeNumber(text.substr(slash + 1), "--shard");
    if (options.shard > options.shards) usageError("--shard K/N wants K at most N");
    // Share 1 of 1 is the whole class, so that run writes the reports itself.
    options.writeReports = options.shards == 1;
}

grade::GradeOptions readOptions(int argc, char** argv) {
    grade::GradeOptions options;
    options.out = "grades";
    // hardware_concurrency may return 0 where the count is unknown; the clamp turns that into 1.
    options.jobs = int(std::clamp(std::thread::hardware_concurrency(), 1u, 255u));
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i on to the value, so that the loop's own step then passes it by. Call it once per
        // option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usageError(arg + " wants a value");
            return argv[++i];
        };
        // After -- a path may begin with a dash.
        if (optionsEnded || arg.empty() || arg[0] != '-')
            paths.push_back(arg);
        else if (arg == "--")
            optionsEnded = true;
        else if (arg == "-j")
            options.jobs = std::min(255, wholeNumber(value(), "-j"));
        else if (arg == "-o")
            options.out = value();
        else if (arg == "--shard")
            readShard(value(), options);
        else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else
            usageError("unknown option " + arg);
    }
    if (paths.size() != 3)
        usageError("it wants a reference, a test file and a folder of submissions");
    options.reference = paths[0];
    options.testFile = paths[1];
    options.submissions = paths[2];
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Taken as a command in first place alone, so a reference called merge has to be given as
        // ./merge.
        if (argc > 1 && std::strcmp(argv[1], "merge") == 0) {
            if (argc < 4) usageError("merge wants a folder and at least one shard");
            grade::mergeShards(argv[2], std::vector<std::string>(argv + 3, argv + argc));
            return 0;
        }
        return grade::gradeClass(readOptions(argc, argv));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "supportlib-grade: %s\n", e.what());
        return 2;
    }
}
