/*
 * Checks how a program starts and ends: its exit status and what it writes to standard output and
 * standard error. The first tests call mainWrapper in this process, where Main forwards to a
 * function object that each test sets beforehand. The others start separately built programs
 * through runProcess and steer them by environment variables, where std::nullopt removes a
 * variable. Tables of rows hold the settings and the expected ending.
 */
#include "startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

#include "error.h"
#include "subprocess.h"

namespace {

// Set this before each mainWrapper call: an empty std::function throws std::bad_function_call, and
// a body left by an earlier test may refer to variables that are gone.
std::function<int()> mainBody;

}  // namespace

// Stands outside the unnamed namespace because it needs external linkage to be callable from other
// translation units.
int Main() { return mainBody(); }

namespace {

// mainWrapper in this process: it turns errors catchable for good, so
// every test here expects that.
TEST(MainWrapper, ReturnsWhatMainReturnsAndMakesErrorsCatchable) {
    mainBody = [] { return 7; };
    EXPECT_EQ(mainWrapper(), 7);
    EXPECT_TRUE(_errorsAreCatchable);
}

TEST(MainWrapper, EscapingErrorBecomesOneLineOnStandardError) {
    struct Row {
        std::string message, expected;
    };
    for (const Row& row :
         {Row{"boom", "Error: boom\n"}, Row{"", "Error: \n"}, Row{"a\nb", "Error: a\nb\n"}}) {
        // mainWrapper turns the exception from error() into status 1, so the return is there only
        // to give the lambda its int result type.
        mainBody = [&] {
            error(row.message);
            return 0;
        };
        // GetCapturedStderr ends this capture, so it must run in each iteration before the next
        // capture starts.
        testing::internal::CaptureStderr();
        int result = mainWrapper();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.expected) << row.message;
        EXPECT_EQ(result, 1) << row.message;
    }
}

TEST(MainWrapper, OtherExceptionsPassThrough) {
    // With no return statement the result type would be deduced as void, which does not fit
    // std::function<int()>; hence the explicit int.
    mainBody = []() -> int { throw std::out_of_range("not ours"); };
    EXPECT_THROW(mainWrapper(), std::out_of_range);
}

struct ProgramRun {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    const char* program;
    ProcessOptions options;
    int status;
    std::string out, err;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProgramRun.
void PrintTo(const ProgramRun& run, std::ostream* os) { *os << run.name; }

// Changes its own copy of the options. TEST_MESSAGE is set even when the message is empty, so a
// value from the surrounding environment cannot take its place.
ProcessOptions withAction(ProcessOptions options, std::string action, std::string message = "") {
    options.environment["TEST_ACTION"] = action;
    options.environment["TEST_MESSAGE"] = message;
    return options;
}

ProcessOptions wrappedMode() {
    ProcessOptions options;
    options.environment["NOCONSOLE"] = std::nullopt;
    return options;
}

class WholeProgram : public testing::TestWithParam<ProgramRun> {};

TEST_P(WholeProgram, WritesExactlyAndExitsWithStatus) {
    const ProgramRun& run = GetParam();
    ProcessResult result = runProcess({run.program}, run.options);
    EXPECT_EQ(result.exitStatus, run.status);
    EXPECT_EQ(result.standardOutput, run.out);
    EXPECT_EQ(result.standardError, run.err);
}

// Some actions run in both modes to show the difference: "catch" ends with 1 in plain mode but
// with 0 and "caught c" when wrapped, and "return5" ends with 0 and with 5.
INSTANTIATE_TEST_SUITE_P(
    Runs, WholeProgram,
    testing::Values(
        ProgramRun{"PlainErrorIsFatal", ERROR_PROGRAM, withAction(plainMode(), "error", "bad"), 1,
                   "", "Error: bad\n"},
        ProgramRun{"PlainEmptyMessage", ERROR_PROGRAM, withAction(plainMode(), "error", ""), 1, "",
                   "Error: \n"},
        ProgramRun{"PlainMessageWithNewline", ERROR_PROGRAM,
                   withAction(plainMode(), "error", "one\ntwo"), 1, "", "Error: one\ntwo\n"},
        ProgramRun{"PlainHandlerNeverRuns", ERROR_PROGRAM, withAction(plainMode(), "catch", "c"), 1,
                   "", "Error: c\n"},
        ProgramRun{"PlainResultIsIgnored", ERROR_PROGRAM, withAction(plainMode(), "return5"), 0, "",
                   ""},
        ProgramRun{"PlainNormalEnd", ERROR_PROGRAM, withAction(plainMode(), "none"), 0,
                   "Main ran\n", ""},
        ProgramRun{"PlainOtherException", ERROR_PROGRAM, withAction(plainMode(), "throwother"), 1,
                   "", "Error: unexpected exception std::runtime_error: other\n"},
        ProgramRun{"PlainThrownText", ERROR_PROGRAM, withAction(plainMode(), "throwtext"), 1, "",
                   "Error: unexpected exception: list is empty\n"},
        ProgramRun{"PlainThrownString", ERROR_PROGRAM, withAction(plainMode(), "throwstring"), 1,
                   "", "Error: unexpected exception: no such name\n"},
        ProgramRun{"PlainThrownInt", ERROR_PROGRAM, withAction(plainMode(), "throwint"), 1, "",
                   "Error: unexpected exception int\n"},
        ProgramRun{"WrappedErrorEscapes", WRAPPED_ERROR_PROGRAM,
                   withAction(wrappedMode(), "error", "bad"), 1, "", "Error: bad\n"},
        ProgramRun{"WrappedEmptyMessage", WRAPPED_ERROR_PROGRAM,
                   withAction(wrappedMode(), "error", ""), 1, "", "Error: \n"},
        ProgramRun{"WrappedMessageWithNewline", WRAPPED_ERROR_PROGRAM,
                   withAction(wrappedMode(), "error", "one\ntwo"), 1, "", "Error: one\ntwo\n"},
        ProgramRun{"WrappedHandlerRuns", WRAPPED_ERROR_PROGRAM,
                   withAction(wrappedMode(), "catch", "c"), 0, "caught c\n", ""},
        ProgramRun{"WrappedResultIsReturned", WRAPPED_ERROR_PROGRAM,
                   withAction(wrappedMode(), "return5"), 5, "", ""},
        ProgramRun{"StubsBuildAndRun", STUBS_PROGRAM, plainMode(), 0, "settings ignored\n", ""}),
    [](const testing::TestParamInfo<ProgramRun>& info) { return info.param.name; });

// Console mode without a display: one line on standard error, then the
// program runs in plain mode, where errors end it.
TEST(NoDisplay, ProgramRunsInTheTerminalAndSaysWhy) {
    struct Row {
        std::optional<std::string> display;
        const char* action;
        int status;
        std::string out, err;
    };
    const std::string prefix = "The program runs in the terminal: no console window (";
    const Row rows[] = {
        {std::nullopt, "plain", 0, "plain\n",
         prefix + "DISPLAY and WAYLAND_DISPLAY are not set).\n"},
        {":4242", "plain", 0, "plain\n", prefix + "the X display \":4242\" does not answer).\n"},
        {std::nullopt, "throwother", 1, "about to throw\n",
         prefix + "DISPLAY and WAYLAND_DISPLAY are not set).\nError: unexpected exception "
                  "std::runtime_error: not an ErrorException\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        ProcessOptions options;
        // NOCONSOLE would choose plain mode outright, and the other two could point Qt to a
        // display or platform other than the one DISPLAY names.
        for (const char* name : {"NOCONSOLE", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            options.environment[name] = std::nullopt;
        }
        options.environment["DISPLAY"] = row.display;
        options.environment["TEST_ACTION"] = row.action;
        ProcessResult result = runProcess({CONSOLE_PROGRAM}, options);
        EXPECT_EQ(result.exitStatus, row.status) << row.action;
        EXPECT_EQ(result.standardOutput, row.out) << row.action;
        // Compares only the beginning, so further text on standard error does not fail the row.
        EXPECT_EQ(result.standardError.substr(0, row.err.size()), row.err) << row.action;
    }
}

TEST(PlainMode, NoconsoleWithAValueAlsoSelectsPlainMode) {
    ProcessOptions options = withAction(plainMode(), "error", "x");
    options.environment["NOCONSOLE"] = "1";
    EXPECT_EQ(runProcess({ERROR_PROGRAM}, options).exitStatus, 1);
}

}  // namespace
