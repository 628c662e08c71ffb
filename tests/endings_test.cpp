// Every failure ends the program and says so: failing programs run under a
// timeout without the console and in their console window (on an Xvfb
// display of the suite's own), each expected to end in time with its
// status, its red line and what it printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sanitizers.h"
#include "scoped.h"
#include "sourcelines.h"
#include "subprocess.h"
#include "xdisplay.h"

namespace {

namespace fs = std::filesystem;
using Variables = std::map<std::string, std::optional<std::string>>;

// Longer than any end needs, even on a loaded machine: a run that takes it
// hangs.
constexpr double kBoundSeconds = 20;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

ProcessOptions withVariables(ProcessOptions options, const Variables& variables) {
    for (const auto& [name, value] : variables) options.environment[name] = value;
    options.timeoutSeconds = kBoundSeconds;
    return options;
}

ProcessResult runPlainly(const std::string& action, const Variables& variables = {},
                         const std::string& program = ENDINGS_PROGRAM) {
    ProcessOptions options = plainMode();
    options.environment["TEST_ACTION"] = action;
    return runProcess({program}, withVariables(options, variables));
}

// A crash, with what is expected of it in either mode.
struct Crash {
    const char* action;
    Variables variables;
    int signal;
    std::string redLine;
    std::string glibcMessage;  // what the C library says first, if anything
};

const std::string kAborted = "The program crashed: aborted\n";
const std::string kSegfault = "The program crashed: segmentation fault\n";

std::vector<Crash> crashes() {
    std::vector<Crash> rows = {
        {"thread:recursion", {}, SIGSEGV, kSegfault, ""},
        {"pthread:recursion", {}, SIGSEGV, kSegfault, ""},
    };
    // The address sanitizer finds a second free itself and ends the program.
    if (kAddressSanitizer) return rows;
    for (const char* action : {"freetwice", "thread:freetwice"}) {
        for (const char* arenas : {"", "1"}) {
            Variables variables;
            if (*arenas != '\0') variables["MALLOC_ARENA_MAX"] = arenas;
            rows.push_back({action, variables, SIGABRT, kAborted, "double free or corruption"});
        }
    }
    return rows;
}

std::string describe(const Crash& row) {
    std::string what = row.action;
    for (const auto& [name, value] : row.variables) what += " " + name + "=" + value.value_or("");
    return what;
}

// Without the console: what the program printed, the C library's message,
// the red line and the place on standard error, and the end by the signal.
TEST(PlainEnding, EveryCrashEndsInTimeWithItsLineAndSignal) {
    for (const Crash& row : crashes()) {
        SCOPED_TRACE(describe(row));
        ProcessResult result = runPlainly(row.action, row.variables);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, row.signal) << result.standardError;
        EXPECT_EQ(result.standardOutput, "before\n");
        size_t line = result.standardError.find(row.redLine);
        ASSERT_NE(line, std::string::npos) << result.standardError;
        EXPECT_LE(result.standardError.find(row.glibcMessage), line);
        if (row.signal == SIGSEGV) {
            EXPECT_TRUE(
                contains(result.standardError.substr(line), "recurse(long) (endings_main.cpp:"))
                << result.standardError;
        }
    }
}

// A run of the program that is sent a signal from outside once it has
// printed (made its gate file): what it wrote and how it ended.
struct SignalledRun {
    bool timedOut = false;
    int signal = 0;
    std::string output, transcript;
};

SignalledRun runSignalled(const std::string& action, Variables variables, int signal) {
    TemporaryFolder scratch("endings");
    variables["TEST_ACTION"] = action;
    variables["TEST_GATE"] = (scratch / "gate").string();
    variables["CONSOLE_TRANSCRIPT"] = (scratch / "transcript").string();
    variables["HOME"] = scratch.path().string();
    ChildProcess child(fork());
    if (child.pid() == 0) {
        int output = open((scratch / "output").c_str(), O_WRONLY | O_CREAT, 0600);
        dup2(output, STDOUT_FILENO);
        for (const auto& [name, value] : variables) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        execl(ENDINGS_PROGRAM, ENDINGS_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    SignalledRun run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kBoundSeconds);
    bool signalled = false;
    while (!child.ended()) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            child.signal(SIGKILL);  // its output is read once it has ended
            child.waitForEnd(kBoundSeconds);
            break;
        }
        if (!signalled && fs::exists(scratch / "gate")) signalled = kill(child.pid(), signal) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.signal = child.endingSignal();
    run.output = fileContents(scratch / "output");
    run.transcript = fileContents(scratch / "transcript");
    return run;
}

// The lines that the program prints after turning off the C++ streams'
// sharing of stdio's buffer, as output or as the transcript's runs.
std::string unsyncedLines(const std::string& before, const std::string& after) {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += before + std::to_string(i) + after;
    return lines;
}

std::string signalName(int signal) {
    if (signal >= SIGRTMIN) return "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
    return sigabbrev_np(signal);
}

// Without the console every signal from outside that ends the program keeps
// what it printed, also what the C++ streams held in their own buffer.
TEST(PlainEnding, EveryEndingSignalKeepsTheOutput) {
    for (int signal :
         {SIGTERM, SIGHUP, SIGINT, SIGALRM, SIGUSR1, SIGUSR2, SIGRTMIN, SIGRTMIN + 5}) {
        SignalledRun run = runSignalled("unsynced", {{"NOCONSOLE", ""}}, signal);
        EXPECT_FALSE(run.timedOut) << signalName(signal);
        EXPECT_EQ(run.signal, signal) << signalName(signal);
        EXPECT_EQ(run.output, "before\n" + unsyncedLines("line ", "\n")) << signalName(signal);
    }
}

// The program's exit-time handlers, an atexit handler registered in Main
// and a static object's destructor, print in the order exit() runs them
// (the last registered first), after Main returns or calls exit; also in a
// program built without position-independent code.
struct ExitTimeRun {
    const char* action;
    int status;
    std::string program = ENDINGS_PROGRAM;
};
const ExitTimeRun kExitTimeRuns[] = {
    {"atexit", 0}, {"atexit:exit", 3}, {"atexit", 0, ENDINGS_PROGRAM_WITHOUT_PIE}};

TEST(PlainEnding, ExitTimeHandlersPrintAfterMain) {
    for (const ExitTimeRun& row : kExitTimeRuns) {
        SCOPED_TRACE(row.program + " " + row.action);
        ProcessResult result = runPlainly(row.action, {}, row.program);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.standardOutput, "before\nat exit\ndestroyed\n");
        EXPECT_EQ(result.exitStatus, row.status);
    }
}

std::string at(const std::string& function, const std::string& marker) {
    return "  at " + function +
           " (endings_main.cpp:" + std::to_string(lineMarked(ENDINGS_SOURCE, marker)) + ")\n";
}

// A crash or a throw in an initialiser at file scope, before Main: the red
// line on the terminal (the console has no window yet), with the place
// where the console would show it, and the end of a crash or an escape.
TEST(BeforeMain, AFailureInAFileScopeInitialiserGivesItsLineAndPlace) {
    struct Row {
        const char* early;
        bool console;
        std::string err;
        int status;
        int signal;
    };
    const std::string initialisers = at("file-scope initialisers", "early-call");
    const std::string thrown = "Error: unexpected exception std::runtime_error: too early\n";
    const Row rows[] = {
        {"null", false, kSegfault + at("failEarlyIfAsked()", "early-null") + initialisers, -1,
         SIGSEGV},
        {"null", true, kSegfault + at("failEarlyIfAsked()", "early-null") + initialisers, -1,
         SIGSEGV},
        {"throw", false, thrown, 1, 0},
        {"throw", true, thrown + at("failEarlyIfAsked()", "early-throw") + initialisers, 1, 0},
    };
    for (const Row& row : rows) {
        ProcessOptions options;
        // In the console's way but without a display: the failure comes
        // before the program could find that out.
        options.environment = {
            {"TEST_EARLY", row.early},
            {"NOCONSOLE", row.console ? std::nullopt : std::optional<std::string>("")},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt}};
        ProcessResult result = runProcess({ENDINGS_PROGRAM}, withVariables(options, {}));
        SCOPED_TRACE(std::string(row.early) + (row.console ? " in the console's way" : ""));
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.standardError, row.err);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.exitStatus, row.status);
        EXPECT_EQ(result.signal, row.signal);
    }
}

// An endless recursion in Main: its call shows once with the count of the
// calls that repeat it, then Main, which called it, within ten lines.
TEST(PlainEnding, AnEndlessRecursionShowsOnceWithItsCountThenMain) {
    ProcessResult result = runPlainly("recursion");
    EXPECT_EQ(result.signal, SIGSEGV);
    const std::string& err = result.standardError;
    std::string repeats = "  \u2026 ";
    std::string recursion = " more calls of recurse(long) (endings_main.cpp:" +
                            std::to_string(lineMarked(ENDINGS_SOURCE, "recurse-call")) + ")\n";
    size_t count = err.find(repeats), rest = err.find(recursion);
    ASSERT_NE(count, std::string::npos) << err;
    ASSERT_NE(rest, std::string::npos) << err;
    // Main last: the helper between them is inlined into Main or not, as
    // the build optimises.
    EXPECT_EQ(err.substr(err.size() - at("Main()", "main-fail").size()), at("Main()", "main-fail"))
        << err;
    std::string number = err.substr(count + repeats.size(), rest - count - repeats.size());
    number.erase(std::remove(number.begin(), number.end(), ','), number.end());
    // Each call keeps a frame of more than 512 bytes on a stack of 8 MiB at
    // most: some thousands of calls.
    EXPECT_GT(std::stol(number), 1000) << err;
    EXPECT_EQ(err.rfind(kSegfault + "  at recurse(long) (endings_main.cpp:", 0), 0u) << err;
    EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 11) << err;
}

// A program in its console window on the display, in a scratch folder that
// holds its transcript; RETURN is pressed once the console shows the
// program's end, until the program ends.
struct ConsoleEnd {
    ProcessResult result;
    std::string transcript;
};

ConsoleEnd endInConsole(const VirtualDisplay& display, const std::string& action,
                        const Variables& variables = {},
                        const std::string& program = ENDINGS_PROGRAM) {
    TemporaryFolder scratch("endings");
    fs::path transcript = scratch / "transcript";
    ProcessOptions options;
    options.environment = {
        {"DISPLAY", display.name},        {"HOME", scratch.path().string()},
        {"TEST_ACTION", action},          {"CONSOLE_TRANSCRIPT", transcript.string()},
        {"NOCONSOLE", std::nullopt},      {"WAYLAND_DISPLAY", std::nullopt},
        {"QT_QPA_PLATFORM", std::nullopt}};
    std::atomic<bool> ended{false};
    std::thread presser([&] {
        while (!ended) {
            if (contains(fileContents(transcript.string()), "completed 1\n")) {
                display.xdotool({"search", "--onlyvisible", "--name", "Console Window",
                                 "windowfocus", "--sync", "%1", "key", "Return"});
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ConsoleEnd end{runProcess({program}, withVariables(options, variables)), ""};
    ended = true;
    presser.join();
    end.transcript = fileContents(transcript.string());
    return end;
}

class ConsoleEnding : public testing::Test {
protected:
    static void SetUpTestSuite() { display = new VirtualDisplay; }
    static void TearDownTestSuite() { delete display; }
    void SetUp() override { ASSERT_FALSE(display->name.empty()) << "Xvfb did not start"; }
    static inline VirtualDisplay* display = nullptr;
};

// In the console: what the program printed, the C library's message and the
// red line in the transcript, and 128 + the signal as the status, also when
// the window's thread can no longer run (a crash inside free leaves the
// heap's lock taken); then the terminal has the red line.
TEST_F(ConsoleEnding, EveryCrashEndsInTimeWithItsLineAndStatus) {
    for (const Crash& row : crashes()) {
        SCOPED_TRACE(describe(row));
        ConsoleEnd end = endInConsole(*display, row.action, row.variables);
        EXPECT_FALSE(end.result.timedOut);
        EXPECT_EQ(end.result.exitStatus, 128 + row.signal) << end.transcript;
        EXPECT_TRUE(contains(end.transcript, "output \"before\\n\"\n")) << end.transcript;
        std::string recorded = "error \"" + row.redLine.substr(0, row.redLine.size() - 1);
        size_t line = end.transcript.find(recorded);
        EXPECT_NE(line, std::string::npos) << end.transcript;
        EXPECT_LE(end.transcript.find(row.glibcMessage), line) << end.transcript;
    }
}

// A painter's crash on the window's own thread, which can no longer show it:
// the red line and the place on the terminal and in the transcript.
TEST_F(ConsoleEnding, APaintersCrashShowsItsPlace) {
    ConsoleEnd end = endInConsole(*display, "painter");
    EXPECT_FALSE(end.result.timedOut);
    EXPECT_EQ(end.result.exitStatus, 128 + SIGSEGV) << end.transcript;
    std::string place = at("nullPainter(GWindow&)", "painter-null");
    EXPECT_EQ(end.result.standardError.rfind(kSegfault + place, 0), 0u) << end.result.standardError;
    std::string recorded = place.substr(0, place.size() - 1) + "\\n";
    EXPECT_TRUE(contains(end.transcript, "error \"" + recorded)) << end.transcript;
}

// A helper thread that throws, calls exit or crashes while Main draws and
// repaints without pause: Main's thread is stopped where it holds no lock
// that the window needs, so the window shows the end and RETURN closes it,
// every time.
TEST_F(ConsoleEnding, AHelpersEndWhileMainDrawsLeavesTheWindowWorking) {
    struct Row {
        const char* action;
        int status;
        std::string shown;
    };
    const Row rows[] = {
        {"drawing:throw", 1,
         "error \"Error: unexpected exception std::runtime_error: helper gave up\\n"},
        {"drawing:exit", 5, "\\n\\n[Program finished -- Hit RETURN to exit] \"\n"},
        {"drawing:crash", 128 + SIGSEGV, "error \"The program crashed: segmentation fault\\n"},
    };
    constexpr int kRuns = 8;
    for (const Row& row : rows) {
        for (int run = 0; run < kRuns; ++run) {
            ConsoleEnd end = endInConsole(*display, row.action);
            SCOPED_TRACE(std::string(row.action) + ", run " + std::to_string(run));
            EXPECT_FALSE(end.result.timedOut) << end.transcript;
            EXPECT_EQ(end.result.exitStatus, row.status);
            EXPECT_TRUE(contains(end.transcript, row.shown)) << end.transcript;
            EXPECT_TRUE(contains(end.transcript, "input \"\\n\"\n")) << end.transcript;
        }
    }
}

// In the console the exit-time handlers print while the window still reads
// what the program writes: their lines are in the transcript, in order,
// before the finish line, and the program's status is as without them.
TEST_F(ConsoleEnding, ExitTimeHandlersPrintBeforeTheFinishLine) {
    const std::string texts[] = {"before\\n", "at exit\\n", "destroyed\\n",
                                 "[Program finished -- Hit RETURN to exit] "};
    for (const ExitTimeRun& row : kExitTimeRuns) {
        SCOPED_TRACE(row.program + " " + row.action);
        ConsoleEnd end = endInConsole(*display, row.action, {}, row.program);
        EXPECT_FALSE(end.result.timedOut) << end.transcript;
        EXPECT_EQ(end.result.exitStatus, row.status) << end.transcript;
        size_t after = 0;
        for (const std::string& text : texts) {
            size_t at = end.transcript.find(text, after);
            EXPECT_NE(at, std::string::npos) << text << " in order in\n" << end.transcript;
            if (at == std::string::npos) break;
            after = at + text.size();
        }
    }
}

// A crash in an exit-time handler ends the program as a crash, in time,
// with its red line and status, in the console as without it.
TEST_F(ConsoleEnding, ACrashInAnExitTimeHandlerEndsAsACrash) {
    ProcessResult plain = runPlainly("atexit:crash");
    EXPECT_FALSE(plain.timedOut);
    EXPECT_EQ(plain.signal, SIGSEGV);
    EXPECT_EQ(plain.standardError.rfind(kSegfault, 0), 0u) << plain.standardError;
    ConsoleEnd end = endInConsole(*display, "atexit:crash");
    EXPECT_FALSE(end.result.timedOut) << end.transcript;
    EXPECT_EQ(end.result.exitStatus, 128 + SIGSEGV) << end.transcript;
    EXPECT_TRUE(contains(end.transcript, "error \"" + kSegfault.substr(0, kSegfault.size() - 1)))
        << end.transcript;
}

// Once the exit-time handlers may have destroyed what the painter draws
// from, the painter is called no more: the snapshot at the end, written
// after RETURN, keeps its last drawing, made while the program was whole.
TEST_F(ConsoleEnding, ThePaintersLastDrawingOutlivesTheExitTimeHandlers) {
    TemporaryFolder folder("endings");
    std::string snapshot = (folder / "snapshot.png").string();
    ConsoleEnd end = endInConsole(*display, "atexit:painter", {{"GWINDOW_SNAPSHOT", snapshot}});
    EXPECT_FALSE(end.result.timedOut) << end.transcript;
    EXPECT_EQ(end.result.exitStatus, 0) << end.transcript;
    QImage picture(QString::fromStdString(snapshot), "PNG");
    ASSERT_FALSE(picture.isNull()) << "no snapshot in " << snapshot;
    EXPECT_EQ(QColor(picture.pixel(10, 10)).name().toStdString(), "#ff0000");
}

// In the console every such signal ends the program as Quit does: all it
// printed reaches the transcript, with the console's state, and the process
// ends by the signal.
TEST_F(ConsoleEnding, EveryEndingSignalGoesThroughQuit) {
    Variables console = {{"DISPLAY", display->name},
                         {"NOCONSOLE", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt},
                         {"QT_QPA_PLATFORM", std::nullopt}};
    for (int signal : {SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2, SIGRTMIN + 5}) {
        SignalledRun run = runSignalled("unsynced", console, signal);
        EXPECT_FALSE(run.timedOut) << signalName(signal);
        EXPECT_EQ(run.signal, signal) << signalName(signal);
        EXPECT_TRUE(contains(run.transcript, "line 999\\n"))
            << signalName(signal) << run.transcript;
        EXPECT_TRUE(contains(run.transcript, "completed 0\n")) << signalName(signal);
    }
}

}  // namespace
