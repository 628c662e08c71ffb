// The place of a failure: the calls recorded at a throw, in a signal handler
// and anywhere, read back as the program's own calls with their lines.
#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "catchable.h"
#include "placeless.h"
#include "sourcelines.h"
#include "stacktrace_fixture.h"
#include "subprocess.h"

namespace {

const char* const kFixture = STACKTRACE_FIXTURE;

int lineOf(const std::string& marker, const std::string& file = kFixture) {
    int line = lineMarked(file, marker);
    EXPECT_NE(line, -1) << "no line marked " << marker << " in " << file;
    return line;
}

std::string describe(const std::vector<SourceCall>& calls) {
    std::string text;
    for (const SourceCall& call : calls) {
        text += call.function + " " + call.file + ":" + std::to_string(call.line) + "\n";
    }
    return text;
}

// An expected call: the function, the marker of its line ("" when the
// source has no line information) and the source file.
struct Expected {
    std::string function;
    std::string marker;
    std::string source = kFixture;
};

void expectFirstCalls(const CallStack& recorded, const std::vector<Expected>& expected,
                      const std::string& what) {
    std::vector<SourceCall> calls = programsOwnCalls(recorded);
    ASSERT_GE(calls.size(), expected.size()) << what << "\n" << describe(calls);
    for (size_t i = 0; i < expected.size(); ++i) {
        const SourceCall& call = calls[i];
        EXPECT_EQ(call.function, expected[i].function) << what << "\n" << describe(calls);
        if (expected[i].marker.empty()) {
            EXPECT_EQ(call.file, "") << what << "\n" << describe(calls);
            EXPECT_EQ(call.line, 0) << what;
        } else {
            EXPECT_EQ(call.file, expected[i].source) << what << "\n" << describe(calls);
            EXPECT_EQ(call.line, lineOf(expected[i].marker, expected[i].source)) << what << "\n"
                                                                                 << describe(calls);
        }
    }
}

CallStack recordedBy(const std::function<void(CallStack&)>& record) {
    CallStack calls;
    record(calls);
    return calls;
}

template <typename Thrown>
CallStack recordedAtThrow(const std::function<void()>& fail) {
    try {
        fail();
    } catch (Thrown&) {
        return lastThrowCalls();
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
}

sigjmp_buf afterFault;
CallStack faultCalls;

void recordFault(int) {
    recordCalls(faultCalls);  // line: handler-record
    siglongjmp(afterFault, 1);
}

// The calls recorded by a handler of the segmentation fault that writing
// through a pointer into the never-mapped first page causes.
CallStack recordedAtFault() {
    struct sigaction action {
    }, previous{};
    action.sa_handler = recordFault;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &previous);
    // Past a null pointer, where neither the compiler nor the undefined
    // behaviour sanitizer looks.
    auto* nowhere = reinterpret_cast<int*>(std::strtoul("16", nullptr, 10));
    if (sigsetjmp(afterFault, 1) == 0) writeThrough(nowhere);
    sigaction(SIGSEGV, &previous, nullptr);
    return faultCalls;
}

// The calls of what escaped fail, on a thread of their own, whose throws are
// then recorded only when they escape.
CallStack recordedAtEscape(void (*fail)()) {
    CallStack calls;
    std::thread([&] { calls = callsOfEscape(fail); }).join();
    return calls;
}

class StackTrace : public CatchableErrors {};

TEST_F(StackTrace, TheProgramsOwnCallsComeFirstWithTheirLines) {
    struct Row {
        const char* what;
        CallStack recorded;
        std::vector<Expected> expected;
    };
    const Row rows[] = {
        {"two calls deep",
         recordedBy(recordTwoDeep),
         {{"innermost(CallStack&)", "record"}, {"recordTwoDeep(CallStack&)", "innermost-call"}}},
        {"an inlined call shows as a call",
         recordedBy(recordThroughInlined),
         {{"inlinedRecorder(CallStack&)", "inlined-record"},
          {"recordThroughInlined(CallStack&)", "inlined-call"}}},
        {"the C library's frames between two calls are left out",
         recordedBy(recordFromSort),
         {{"compareRecording(void const*, void const*)", "compare"},
          {"recordFromSort(CallStack&)", "sort"}}},
        {"a library error: the call into the library, not the library's own frames",
         recordedAtThrow<ErrorException>(readPastEnd),
         {{"readPastEnd()", "past-end"}}},
        {"an exception that escapes to a catcher of escapes",
         recordedAtEscape(throwFromHelper),
         {{"thrower()", "throw"}, {"throwFromHelper()", "thrower-call"}}},
        {"an exception the program throws",
         recordedAtThrow<std::runtime_error>(throwFromHelper),
         {{"thrower()", "throw"}, {"throwFromHelper()", "thrower-call"}}},
        {"in a signal handler, after the handler: the faulting line",
         recordedAtFault(),
         {{"(anonymous namespace)::recordFault(int)", "handler-record", __FILE__},
          {"writeThrough(int*)", "null-write"}}},
        {"without line information, the function alone",
         recordedAtThrow<std::runtime_error>(throwWithoutLines),
         {{"throwWithoutLines()", ""}}},
    };
    for (const Row& row : rows) expectFirstCalls(row.recorded, row.expected, row.what);
}

TEST_F(StackTrace, ThePlaceShowsOneLineForEachCallAndARecursionOnce) {
    CallStack two = recordedBy(recordTwoDeep);
    std::string expected =
        "  at innermost(CallStack&) (stacktrace_fixture.cpp:" + std::to_string(lineOf("record")) +
        ")\n  at recordTwoDeep(CallStack&) (stacktrace_fixture.cpp:" +
        std::to_string(lineOf("innermost-call")) + ")\n";
    EXPECT_EQ(placeLines(two).substr(0, expected.size()), expected);

    // A recursion shows once with its count, then what called it, in ten
    // lines at most.
    auto recurseAt = [](const char* marker) {
        return "recurse(CallStack&, int) (stacktrace_fixture.cpp:" +
               std::to_string(lineOf(marker)) + ")\n";
    };
    std::string deep = placeLines(recordedBy([](CallStack& into) { recordRecursing(into, 15); }));
    std::string recursion = "  at " + recurseAt("recurse-record") + "  at " +
                            recurseAt("recurse-call") + "  \u2026 14 more calls of " +
                            recurseAt("recurse-call") +
                            "  at recordRecursing(CallStack&, int) (stacktrace_fixture.cpp:" +
                            std::to_string(lineOf("recursing")) + ")\n";
    EXPECT_EQ(deep.substr(0, recursion.size()), recursion) << deep;
    EXPECT_LE(std::count(deep.begin(), deep.end(), '\n'), 10) << deep;

    std::string nameOnly = placeLines(recordedAtThrow<std::runtime_error>(throwWithoutLines));
    EXPECT_EQ(nameOnly.rfind("  at throwWithoutLines()\n", 0), 0u) << nameOnly;
}

TEST_F(StackTrace, NothingRecordedGivesNoPlace) {
    EXPECT_EQ(placeLines(CallStack{}), "");
    // Under a catcher of escapes, a throw that the program catches itself
    // records nothing.
    EXPECT_EQ(recordedAtEscape(throwAndCatchInside).count, 0);
    EXPECT_TRUE(programsOwnCalls(crashCalls()).empty());
}

// The faults program run without the console with TEST_ACTION=action and
// the given variables set (a value) or removed (std::nullopt).
ProcessResult runFaults(const std::string& program, const char* action,
                        const std::map<std::string, std::optional<std::string>>& variables) {
    ProcessOptions options = plainMode();
    options.environment["TEST_ACTION"] = action;
    for (const auto& [name, value] : variables) options.environment[name] = value;
    return runProcess({program}, options);
}

// What a faults program's run ended with: err on standard error, only its
// "start" line on standard output, and the status or the signal.
void expectEnding(const ProcessResult& result, const std::string& err, int status, int signal) {
    EXPECT_EQ(result.standardError, err);
    EXPECT_EQ(result.standardOutput, "start\n");
    EXPECT_EQ(result.exitStatus, status);
    EXPECT_EQ(result.signal, signal);
}

}  // namespace

// A whole program without the console: a library error's standard error is
// exactly its line unless ERROR_PLACE asks for the place; a crash, on any
// thread, always gives its place, and still ends the program by its signal.
// The same holds for the program built in a folder named supportlib and
// for the program linked with the library stripped of its debug
// information: the library's frames are told by their symbols; for the
// program optimised at link time, whose helpers are inlined into their
// callers: each inlined call shows as a call; and for the program compiled
// by clang, with and without the index of address ranges that libdw's own
// look-up needs.
TEST(PlainMode, ALibraryErrorShowsItsPlaceOnlyWhenAskedACrashAlways) {
    auto at = [](const std::string& function, const std::string& marker) {
        return "  at " + function +
               " (faults_main.cpp:" + std::to_string(lineMarked(FAULTS_SOURCE, marker)) + ")\n";
    };
    const std::string segfault = "The program crashed: segmentation fault\n";
    struct Row {
        const char* action;
        bool placeAsked;
        std::string err;
        int status;  // -1: ended by the signal
        int signal;
    };
    const Row rows[] = {
        {"vectorindex", false, "Error: Selection index out of range\n", 1, 0},
        {"vectorindex", true,
         "Error: Selection index out of range\n" + at("sumFirst(Vector<int>&, int)", "vector-get") +
             at("Main()", "main-vector"),
         1, 0},
        {"ownerror", false, "Error: checkAge: negative age\n", 1, 0},
        {"ownerror", true,
         "Error: checkAge: negative age\n" + at("checkAge(int)", "own-error") +
             at("Main()", "main-error"),
         1, 0},
        {"nullpointer", false,
         segfault + at("store(int*, int)", "null-write") + at("Main()", "main-null"), -1, SIGSEGV},
        {"threadcrash", false,
         segfault + at("store(int*, int)", "null-write") +
             at("storeOnThread(int*)", "thread-store"),
         -1, SIGSEGV},
    };
    std::vector<std::string> programs = {FAULTS_PROGRAM, FAULTS_IN_SUPPORTLIB_FOLDER,
                                         FAULTS_WITH_STRIPPED_LIBRARY, FAULTS_BUILT_WITH_LTO};
    if (*FAULTS_BUILT_BY_CLANG != '\0') {
        programs.push_back(FAULTS_BUILT_BY_CLANG);
        programs.push_back(FAULTS_BUILT_BY_CLANG_WITHOUT_ARANGES);
    } else {
        std::cout << "clang++ is not installed: no program built by clang is tried\n";
    }
    for (const std::string& program : programs) {
        for (const Row& row : rows) {
            ProcessResult result = runFaults(
                program, row.action,
                {{"ERROR_PLACE", row.placeAsked ? std::optional<std::string>("") : std::nullopt}});
            SCOPED_TRACE(program + ": " + row.action + (row.placeAsked ? " with ERROR_PLACE" : ""));
            expectEnding(result, row.err, row.status, row.signal);
        }
    }
}

// A crash writes out first what standard output, a pipe, still had in its
// buffer.
TEST(PlainMode, ACrashKeepsTheOutputLeftInTheBuffer) {
    ProcessResult result = runFaults(FAULTS_PROGRAM, "bufferedcrash", {});
    EXPECT_EQ(result.standardOutput, "start\nbuffered\n");
    EXPECT_EQ(result.signal, SIGSEGV);
}

// Where the place cannot be read, the report is exactly as without a place,
// although ERROR_PLACE asks for it: no frame of the library or of the C++
// runtime stands in for the program's own, and the program ends as usual.
TEST(PlainMode, WithoutAReadablePlaceTheReportIsAsWithoutOne) {
    const std::string segfault = "The program crashed: segmentation fault\n";
    struct Row {
        const char* action;
        std::string err;
        int status;  // -1: ended by the signal
        int signal;
    };
    const Row rows[] = {
        {"vectorindex", "Error: Selection index out of range\n", 1, 0},
        {"ownerror", "Error: checkAge: negative age\n", 1, 0},
        {"ownthrow", "Error: unexpected exception std::invalid_argument: not a grade: Q\n", 1, 0},
        {"threadthrow", "Error: unexpected exception std::invalid_argument: not a grade: B\n", 1,
         0},
        {"nullpointer", segfault, -1, SIGSEGV},
        {"threadcrash", segfault, -1, SIGSEGV},
    };
    PlacelessRuns placeless(FAULTS_PROGRAM);
    ASSERT_FALSE(placeless.runs.empty()) << "no stripped copy of " << FAULTS_PROGRAM;
    for (const PlacelessRun& way : placeless.runs) {
        SCOPED_TRACE(way.what);
        std::map<std::string, std::optional<std::string>> variables{{"ERROR_PLACE", ""}};
        variables.insert(way.environment.begin(), way.environment.end());
        for (const Row& row : rows) {
            ProcessResult result = runFaults(way.program, row.action, variables);
            SCOPED_TRACE(row.action);
            expectEnding(result, row.err, row.status, row.signal);
        }
    }
}

// A crash's line is on standard error before its place is read: here the
// libdw found first aborts as it loads, and the report's own crash ends the
// program.
TEST(PlainMode, ACrashLineIsWrittenBeforeThePlaceIsRead) {
    if (!loadsLibDwOnlyToReport(FAULTS_PROGRAM, ABORTING_LIBDW_FOLDER)) {
        GTEST_SKIP() << "this build's programs load libdw as they start";
    }
    ProcessResult result =
        runFaults(FAULTS_PROGRAM, "nullpointer", {{"LD_LIBRARY_PATH", ABORTING_LIBDW_FOLDER}});
    EXPECT_EQ(result.standardError, "The program crashed: segmentation fault\n");
    EXPECT_EQ(result.standardOutput, "start\n");
    EXPECT_EQ(result.signal, SIGABRT);
}
