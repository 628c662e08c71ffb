// quillet end to end: the program runs in a directory of its own with the
// data file that each case gives it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "scoped.h"
#include "subprocess.h"

namespace {

const std::string kDone = "\nEverything's been read in and printed out.\n";
const std::string kCannotOpen = "Error: Cannot open data file marbet-data.txt\n";
const std::string kUnsupported = "JSON element type passed to parseJSON not yet supported.\n";

std::string illegal(const std::string& token) {
    return "stringToInteger: Illegal integer format (" + token + ")\n";
}

// A fresh directory holding marbet-data.txt with data, or no data file;
// removed with its file at the end of the case.
class DataDirectory {
public:
    explicit DataDirectory(const std::optional<std::string>& data) {
        if (data) std::ofstream(folder / "marbet-data.txt", std::ios::binary) << *data;
    }
    std::string path() const { return folder.path().string(); }

private:
    TemporaryFolder folder{"quillet"};
};

struct Run {
    const char* name;
    std::optional<std::string> data;
    std::string out, err;
    int status;
};

void PrintTo(const Run& run, std::ostream* os) { *os << run.name; }

// Long outputs are shown by their ends only, so that a failure stays readable.
std::string shortened(const std::string& text) {
    if (text.size() <= 400) return text;
    return text.substr(0, 200) + "\n... (" + std::to_string(text.size()) + " bytes) ...\n" +
           text.substr(text.size() - 200);
}

void expectSame(const std::string& actual, const std::string& expected, const char* stream) {
    EXPECT_TRUE(actual == expected) << stream << ":\n"
                                    << shortened(actual) << "\nexpected:\n"
                                    << shortened(expected);
}

void expectRun(const char* program, const ProcessOptions& mode, const Run& run) {
    ProcessOptions options = mode;
    DataDirectory directory(run.data);
    options.workingDirectory = directory.path();
    ProcessResult result = runProcess({program}, options);
    expectSame(result.standardOutput, run.out, "standard output");
    expectSame(result.standardError, run.err, "standard error");
    EXPECT_EQ(result.exitStatus, run.status);
}

// Without a console errors end the program: the integers before the first
// unsupported token, then the error on standard error and status 1.
class PlainQuillet : public testing::TestWithParam<Run> {};

TEST_P(PlainQuillet, PrintsUntilTheFirstError) { expectRun(QUILLET, plainMode(), GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, PlainQuillet,
                         testing::Values(Run{"worked_example", "42 {'a': 7} 3.5 12abc\n", "42\n",
                                             "Error: " + kUnsupported, 1},
                                         Run{"integers_only", "1 22\n333\t007 0",
                                             "1\n22\n333\n7\n0\n" + kDone, "", 0},
                                         Run{"bad_integer_after_good_ones", "5 6 12abc 7", "5\n6\n",
                                             "Error: " + illegal("12abc"), 1},
                                         Run{"empty_file", "", kDone, "", 0},
                                         Run{"missing_file", std::nullopt, "", kCannotOpen, 1},
                                         Run{"unterminated_string", "1 \"abc", "1\n",
                                             "Error: TokenScanner found unterminated string\n", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With errors catchable, as in the console, each error is a line on standard
// output and the reading goes on.
class WrappedQuillet : public testing::TestWithParam<Run> {};

TEST_P(WrappedQuillet, ReportsEachTokenAndGoesOn) {
    expectRun(QUILLET_WRAPPED, ProcessOptions{}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrappedQuillet,
    testing::Values(Run{"worked_example", "42 {'a': 7} 3.5 12abc\n",
                        "42\n" + kUnsupported + kUnsupported + kUnsupported + "7\n" + kUnsupported +
                            "3\n" + kUnsupported + "5\n" + illegal("12abc") + kDone,
                        "", 0},
                    Run{"empty_file", "", kDone, "", 0},
                    Run{"missing_file", std::nullopt, "", kCannotOpen, 1},
                    Run{"leading_zeros_and_zero", "007 0", "7\n0\n" + kDone, "", 0},
                    Run{"minus_sign", "-5", kUnsupported + "5\n" + kDone, "", 0},
                    Run{"fraction", "3.5", "3\n" + kUnsupported + "5\n" + kDone, "", 0},
                    Run{"largest_int", "2147483647", "2147483647\n" + kDone, "", 0},
                    Run{"one_past_largest_int", "2147483648", illegal("2147483648") + kDone, "", 0},
                    Run{"hexadecimal", "0x1F", illegal("0x1F") + kDone, "", 0},
                    Run{"quoted_string", "\"a b: [1]\" 'c' 9",
                        kUnsupported + kUnsupported + "9\n" + kDone, "", 0},
                    Run{"unterminated_string_at_end", "1 \"abc\n2",
                        "1\nTokenScanner found unterminated string\n" + kDone, "", 0},
                    Run{"nul_and_high_bytes", std::string("1\0\xff 2", 5),
                        "1\n" + kUnsupported + kUnsupported + "2\n" + kDone, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Data files that must neither crash nor stall the program.
std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

INSTANTIATE_TEST_SUITE_P(
    BadData, WrappedQuillet,
    testing::Values(
        Run{"four_megabytes_without_white_space", std::string(4 << 20, 'a') + " 1",
            kUnsupported + "1\n" + kDone, "", 0},
        Run{"four_megabytes_of_digits", std::string(4 << 20, '7'),
            illegal(std::string(4 << 20, '7')) + kDone, "", 0},
        Run{"million_character_string", "\"" + std::string(1000000, 'x') + "\" 2",
            kUnsupported + "2\n" + kDone, "", 0},
        Run{"million_character_string_unterminated", "3 '" + std::string(1000000, 'x'),
            "3\nTokenScanner found unterminated string\n" + kDone, "", 0},
        Run{"deeply_nested_brackets", std::string(100000, '[') + "4" + std::string(100000, ']'),
            repeated(kUnsupported, 100000) + "4\n" + repeated(kUnsupported, 100000) + kDone, "",
            0}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(BadData, PlainQuillet,
                         testing::Values(Run{"million_nested_brackets",
                                             std::string(1000000, '[') + std::string(1000000, ']'),
                                             "", "Error: " + kUnsupported, 1},
                                         Run{"nul_and_high_bytes", std::string("5\0\xff", 3), "5\n",
                                             "Error: " + kUnsupported, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A data file that is no regular file is refused at once: a folder, a FIFO
// (whose opening would wait for a writer) and a device that never ends.
TEST(DataFile, OnlyARegularFileIsRead) {
    struct Row {
        const char* kind;
        std::function<bool(const std::string&)> make;
    };
    const Row rows[] = {
        {"folder", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }},
        {"fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
        {"device", [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        TemporaryFolder folder("quillet");
        std::string data = folder / "marbet-data.txt";
        EXPECT_TRUE(row.make(data)) << row.kind;
        ProcessOptions options = plainMode();
        options.workingDirectory = folder.path().string();
        options.timeoutSeconds = 20;
        ProcessResult result = runProcess({QUILLET}, options);
        EXPECT_FALSE(result.timedOut) << row.kind;
        EXPECT_EQ(result.standardError, kCannotOpen) << row.kind;
        EXPECT_EQ(result.exitStatus, 1) << row.kind;
    }
}

// The build puts the bundled data file beside the executable, where console
// mode and scripts/run look for it, and it shows both paths.
TEST(BundledData, SitsBesideTheExecutableAndShowsBothPaths) {
    std::string program = QUILLET;
    ProcessOptions options;
    options.workingDirectory = program.substr(0, program.rfind('/'));
    ProcessResult result = runProcess({QUILLET_WRAPPED}, options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.standardOutput.find(kUnsupported), std::string::npos) << result.standardOutput;
    EXPECT_EQ(result.standardOutput.substr(0, 3), "42\n") << result.standardOutput;
}

}  // namespace
