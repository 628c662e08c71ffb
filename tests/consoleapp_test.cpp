// Whole programs in their console window on a virtual X display of their
// own (Xvfb), typed at with real key and mouse events (xdotool). What the
// console showed is read back from the transcript that it writes when the
// program finishes and when the application ends (CONSOLE_TRANSCRIPT).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "damagedpng.h"
#include "fontconfig.h"
#include "locales.h"
#include "placeless.h"
#include "scoped.h"
#include "sourcelines.h"
#include "subprocess.h"
#include "xdisplay.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The runs of a transcript without the lines that give a failure's place
// ("  at " or "  … " up to an escaped newline).
std::string withoutPlaces(std::string runs) {
    for (const char* start : {"  at ", "  \u2026 "}) {
        for (size_t at = runs.find(start); at != std::string::npos; at = runs.find(start, at)) {
            size_t end = runs.find("\\n", at);
            if (end == std::string::npos) break;
            runs.erase(at, end + 2 - at);
        }
    }
    return runs;
}

// Whether a system call number is that of poll or ppoll.
bool isPoll(long number) {
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// A program started in console mode on the display, in a scratch directory
// that is its home and working directory and holds its transcript (named
// relative to it, "transcript" unless `environment` names another) and its
// log; `environment` adds or replaces variables.
class ConsoleProgram {
public:
    ConsoleProgram(const VirtualDisplay& display, const std::string& action,
                   const std::string& fontFile = "", const std::string& program = CONSOLE_PROGRAM,
                   const std::map<std::string, std::string>& environment = {})
        : display(display),
          transcriptName(environment.count("CONSOLE_TRANSCRIPT")
                             ? environment.at("CONSOLE_TRANSCRIPT")
                             : "transcript"),
          child(start(action, fontFile, program, environment)) {}

    // Runs an X tool on the program's display and returns what it printed.
    std::map<std::string, int> geometry(const std::string& window) const {
        return display.geometryOf(window);
    }
    std::string x(std::vector<std::string> argv) const { return display.run(std::move(argv)); }
    std::string xdotool(std::vector<std::string> args) const {
        return display.xdotool(std::move(args));
    }

    // The console window's id, once it shows; focused for the keyboard.
    std::string window() {
        if (!windowId.empty()) return windowId;
        windowId = display.findWindow(pid(), "Console Window");
        if (!windowId.empty()) xdotool({"windowfocus", "--sync", windowId});
        return windowId;
    }
    void type(const std::string& text) {
        window();
        xdotool({"type", "--delay", "15", text});
    }
    void key(const std::string& name) {
        window();
        xdotool({"key", name});
    }
    // Puts text on the clipboard, where xclip serves it from the background
    // until the display ends, and pastes it with Ctrl+V.
    void paste(const std::string& text) {
        fs::path file = scratch / "clipboard";
        std::ofstream(file, std::ios::binary) << text;
        x({"/bin/sh", "-c",
           "exec /usr/bin/xclip -selection clipboard -i '" + file.string() +
               "' </dev/null >/dev/null 2>&1"});
        // xclip serves the clipboard from the background once it has taken it.
        ASSERT_TRUE(waitFor([&] {
            return x({"/usr/bin/xclip", "-o", "-selection", "clipboard"}) == text;
        }));
        key("ctrl+v");
    }

    // True once a thread of the program is blocked reading standard input,
    // and the time a person takes to see the prompt has passed. The console's
    // read waits in poll() on two descriptors, the input pipe and the end of
    // input, without a timeout; the event loop polls more. poll() is the
    // system call ppoll where the processor has no poll of its own; the
    // count of descriptors is the second argument of both.
    bool waitUntilReading() {
        bool reading = waitFor([&] {
            std::string tasks = "/proc/" + std::to_string(pid()) + "/task";
            std::error_code error;
            for (const auto& task : fs::directory_iterator(tasks, error)) {
                std::istringstream call(fileContents(task.path() / "syscall"));
                long number = -1;
                std::string fds, count;
                call >> number >> fds >> count;
                if (isPoll(number) && count == "0x2") return true;
            }
            return false;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return reading;
    }
    // True once the log (the terminal's standard output and error) holds text.
    bool waitUntilLogged(const std::string& text) {
        return waitFor([&] { return log().find(text) != std::string::npos; });
    }
    // True once the transcript holds text.
    bool waitUntilShown(const std::string& text, int seconds = 20) {
        return waitFor([&] { return transcript().find(text) != std::string::npos; }, seconds);
    }
    bool waitUntilCompleted(int seconds = 20) {
        return waitFor([&] { return transcript().find("completed 1\n") != std::string::npos; },
                       seconds);
    }
    // The exit status, or -1 when the program did not end in time.
    int exitStatus() {
        waitFor([&] { return child.ended(); });
        return child.exitStatus();
    }
    // True while the program has not ended.
    bool running() { return !child.ended(); }

    std::string transcript() const { return fileContents(scratch / transcriptName); }
    // A file in the program's scratch directory.
    fs::path scratchFile(const std::string& name) const { return scratch / name; }
    // The file that the reread program waits for.
    fs::path gate() const { return scratch / "gate"; }
    std::string log() const { return fileContents(scratch / "log"); }

    // The lines of the transcript that show the runs of text, those of one
    // kind in a row joined into one.
    std::string runs() const {
        std::istringstream lines(transcript());
        std::string line, result, lastKind;
        while (std::getline(lines, line)) {
            for (std::string kind : {"output ", "error ", "input "}) {
                if (line.rfind(kind, 0) != 0) continue;
                if (kind == lastKind) {
                    result.erase(result.size() - 2);  // the closing quote and newline
                    line.erase(0, kind.size() + 1);   // the kind and the opening quote
                }
                result += line + "\n";
                lastKind = kind;
            }
        }
        return result;
    }

    pid_t pid() const { return child.pid(); }

    // True once check() holds; false when it does not within `seconds`.
    static bool waitFor(const std::function<bool()>& check, int seconds = 20) {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (!check()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    pid_t start(const std::string& action, const std::string& fontFile, const std::string& program,
                const std::map<std::string, std::string>& environment) const {
        if (!fontFile.empty()) std::ofstream(scratch / ".consoleFont") << fontFile;
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            int log = open((scratch / "log").c_str(), O_WRONLY | O_CREAT, 0644);
            dup2(log, 1);
            dup2(log, 2);
            setenv("DISPLAY", display.name.c_str(), 1);
            setenv("HOME", scratch.path().c_str(), 1);
            setenv("TEST_ACTION", action.c_str(), 1);
            setenv("CONSOLE_TRANSCRIPT", "transcript", 1);
            setenv("TEST_GATE", gate().c_str(), 1);
            unsetenv("NOCONSOLE");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            unsetenv("SUPPORTLIB_QT_MESSAGES");
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            if (chdir(scratch.path().c_str()) != 0) _exit(126);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    const VirtualDisplay& display;
    std::string transcriptName;
    TemporaryFolder scratch{"consoleapp"};
    ChildProcess child;  // ends before its scratch directory goes
    std::string windowId;
};

class ConsoleApp : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fonts = new TestFontConfig;
        server = new VirtualDisplay;
    }
    static void TearDownTestSuite() {
        delete server;
        delete fonts;
    }
    void SetUp() override { ASSERT_FALSE(server->name.empty()) << "Xvfb did not start"; }
    static inline VirtualDisplay* server = nullptr;
    static inline TestFontConfig* fonts = nullptr;
};

TEST_F(ConsoleApp, EchoesTypedLinesThenReturnAfterTheFinishLineEndsWithZero) {
    ConsoleProgram program(*server, "echo");
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    program.type("Ada");
    program.key("Return");
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    program.type("21");
    program.key("KP_Enter");
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0) << program.log();
    EXPECT_EQ(program.runs(),
              "output \"name? \"\n"
              "input \"Ada\\n\"\n"
              "output \"hello Ada\\nnumber? \"\n"
              "input \"21\\n\"\n"
              "output \"twice 42\\n\\n\\n[Program finished -- Hit RETURN to exit] \"\n"
              "input \"\\n\"\n");
}

// Qt notes that XDG_RUNTIME_DIR is unset at every start; the terminal stays
// silent all the same, unless the developer asks for Qt's messages.
TEST_F(ConsoleApp, QtsMessagesStayOffTheTerminalUnlessTheDeveloperAsksForThem) {
    struct Row {
        const char* shown;  // SUPPORTLIB_QT_MESSAGES; null: unset
        const char* logged;
    };
    const Row rows[] = {{nullptr, ""}, {"1", "XDG_RUNTIME_DIR not set"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shown != nullptr ? row.shown : "SUPPORTLIB_QT_MESSAGES unset");
        std::map<std::string, std::string> environment = {{"XDG_RUNTIME_DIR", ""}};
        if (row.shown != nullptr) environment["SUPPORTLIB_QT_MESSAGES"] = row.shown;
        ConsoleProgram program(*server, "echo", "", CONSOLE_PROGRAM, environment);
        EXPECT_TRUE(program.waitUntilReading()) << program.log();
        program.key("ctrl+q");
        EXPECT_EQ(program.exitStatus(), 0) << program.log();
        std::string log = program.log();
        if (*row.logged == '\0') {
            EXPECT_EQ(log, "") << "messages not asked for";
        } else {
            EXPECT_NE(log.find(row.logged), std::string::npos) << "messages asked for: " << log;
        }
    }
}

TEST_F(ConsoleApp, ALineTypedWhileOutputArrivesIsSentWhole) {
    ConsoleProgram program(*server, "ticker");
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    program.type("hello world");
    program.key("Return");
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    std::string runs = program.runs();
    EXPECT_NE(runs.find("input \"hello world\\n\"\n"), std::string::npos) << runs;
    EXPECT_NE(runs.find("got [hello world]\\n"), std::string::npos) << runs;
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0);
}

TEST_F(ConsoleApp, CtrlDOnAnEmptyLineEndsTheInputOnce) {
    ConsoleProgram program(*server, "sum");
    for (const char* number : {"3", "4"}) {
        ASSERT_TRUE(program.waitUntilReading()) << program.log();
        program.type(number);
        program.key("Return");
    }
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    program.key("ctrl+d");
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    program.type("5");
    program.key("Return");
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_EQ(program.runs(),
              "input \"3\\n4\\n\"\n"
              "output \"sum 7\\n\"\n"
              "input \"5\\n\"\n"
              "output \"then 5\\n\\n\\n[Program finished -- Hit RETURN to exit] \"\n");
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0);
}

// Lines sent before the program reads are kept for it, as a terminal keeps
// what is typed ahead.
TEST_F(ConsoleApp, LinesTypedBeforeTheProgramReadsAllArrive) {
    ConsoleProgram program(*server, "typeahead");
    ASSERT_TRUE(program.waitUntilShown("ready")) << program.log();
    program.type("one");
    program.key("Return");
    program.type("two");
    program.key("Return");
    ASSERT_TRUE(program.waitUntilShown("two\\n")) << program.log();
    std::ofstream(program.gate()) << "open";
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_EQ(program.runs(),
              "output \"ready\\n\"\n"
              "input \"one\\ntwo\\n\"\n"
              "output \"got [one] [two]\\n\\n\\n[Program finished -- Hit RETURN to exit] \"\n");
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0);
}

// A line and then Ctrl+D, both typed before the program reads: the line
// comes first, then the end of input, as in a terminal.
TEST_F(ConsoleApp, ALineAndCtrlDTypedAheadArriveInTheirOrder) {
    ConsoleProgram program(*server, "typeaheadend");
    ASSERT_TRUE(program.waitUntilShown("ready")) << program.log();
    program.type("one");
    program.key("Return");
    program.key("ctrl+d");
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_EQ(program.runs(),
              "output \"ready\\n\"\n"
              "input \"one\\n\"\n"
              "output \"got [one] []\\n\\n\\n[Program finished -- Hit RETURN to exit] \"\n");
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0);
}

// A megabyte on the clipboard, short lines and one of 500,000 characters,
// pasted and sent with RETURN: the program reads every byte of it, once.
TEST_F(ConsoleApp, APastedMegabyteArrivesByteForByte) {
    std::string lines;
    for (int i = 0; lines.size() < 500000; ++i) {
        lines +=
            "line " + std::to_string(i) + std::string(size_t(i % 70), char('a' + i % 26)) + "\n";
    }
    for (int i = 0; i < 500000; ++i) lines += char('!' + i % 94);
    lines += "\n\nlast\n";
    // Each pasted newline sends its line: a paste that ends with one needs
    // no RETURN, and adds no empty line.
    for (bool endsWithNewline : {false, true}) {
        SCOPED_TRACE(endsWithNewline ? "ends with a newline" : "RETURN after it");
        ConsoleProgram program(*server, "pasteback");
        ASSERT_TRUE(program.waitUntilReading()) << program.log();
        program.paste(lines + (endsWithNewline ? "end\n" : "end"));
        if (!endsWithNewline) program.key("Return");
        ASSERT_TRUE(program.waitUntilCompleted(120)) << program.log();
        std::string copy = fileContents(program.gate());
        EXPECT_EQ(copy.size(), lines.size());
        EXPECT_TRUE(copy == lines) << "the program read other bytes than were pasted";
        long count = std::count(lines.begin(), lines.end(), '\n');
        EXPECT_NE(program.runs().find("end\\n\"\noutput \"lines " + std::to_string(count) + "\\n"),
                  std::string::npos);
        program.key("Return");
        EXPECT_EQ(program.exitStatus(), 0);
    }
}

// Qt's start-up gives the C library the user's locale; the program still
// computes as in the "C" locale, and UTF-8 text goes both ways.
TEST_F(ConsoleApp, TheProgramComputesInTheCLocaleWhateverTheUsersLocale) {
    GeneratedLocales locales;
    struct Row {
        const char* locale;
        std::vector<std::string> tool;
        std::string toolInput, toolOutput;  // the locale differs from "C" there
    };
    const Row rows[] = {
        {"de_DE.UTF-8", {"/usr/bin/printf", "%.2f", "2.5"}, "", "2,50"},
        {"tr_TR.UTF-8", {"/usr/bin/tr", "[:lower:]", "[:upper:]"}, "quit", "QUiT"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        const std::map<std::string, std::string> locale = {{"LOCPATH", locales.directory.string()},
                                                           {"LC_ALL", row.locale}};
        ProcessOptions inLocale;
        inLocale.environment.insert(locale.begin(), locale.end());
        inLocale.input = row.toolInput;
        EXPECT_EQ(runProcess(row.tool, inLocale).standardOutput, row.toolOutput) << row.locale;

        ConsoleProgram program(*server, "locale", "", CONSOLE_PROGRAM, locale);
        EXPECT_TRUE(program.waitUntilReading()) << row.locale << program.log();
        program.paste("gr\u00fc\u00dfe");
        program.key("Return");
        EXPECT_TRUE(program.waitUntilCompleted()) << row.locale << program.log();
        EXPECT_NE(program.runs().find("output \"2.50 2.5 2.500000 QUIT gr\u00fc\u00dfe\\n\"\n"
                                      "input \"gr\u00fc\u00dfe\\n\"\n"
                                      "output \"got [gr\u00fc\u00dfe] 7 bytes\\n"),
                  std::string::npos)
            << row.locale << "\n"
            << program.runs();
        program.key("Return");
        EXPECT_EQ(program.exitStatus(), 0) << row.locale;
    }
}

// The window keeps the last lines only, and a line that never ends in
// pieces, the oldest of which go, so endless output does not make the
// program grow: the memory after 2,000,000 pieces of 40 bytes, lines or one
// line, is within a few tens of MB of that after 200,000.
TEST_F(ConsoleApp, MemoryStaysFlatUnderEndlessOutput) {
    // The address sanitizer keeps up to 256 MB of freed memory from reuse;
    // with less, what is measured is the console's own.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string options =
        std::string(sanitizer != nullptr ? sanitizer : "") + ":quarantine_size_mb=8";
    for (const char* action : {"flood", "longflood"}) {
        ConsoleProgram program(*server, action, "", CONSOLE_PROGRAM, {{"ASAN_OPTIONS", options}});
        ASSERT_TRUE(program.waitUntilCompleted(120)) << action << program.log();
        long afterFirst = 0, afterAll = 0;
        std::ifstream(program.gate()) >> afterFirst >> afterAll;
        ASSERT_GT(afterFirst, 0) << action;
        // The window's text store swings by a few tens of MB as it grows and
        // is compacted. Without the line limit the lines grow the program by
        // 150 MB; without the pieces the one line never shows in time.
        EXPECT_LT(afterAll - afterFirst, 64L << 20)
            << action << ": " << afterFirst << " then " << afterAll;
        program.key("Return");
        EXPECT_EQ(program.exitStatus(), 0) << action;
    }
}

TEST_F(ConsoleApp, QuitWhileTheProgramRunsEndsWithZeroAndNoFinishLine) {
    for (const char* action : {"loop", "block"}) {
        ConsoleProgram program(*server, action);
        ASSERT_FALSE(program.window().empty()) << action << program.log();
        if (std::string(action) == "block") {
            ASSERT_TRUE(program.waitUntilReading());
        }
        program.key("ctrl+q");
        EXPECT_EQ(program.exitStatus(), 0) << action << program.log();
        std::string transcript = program.transcript();
        EXPECT_NE(transcript.find("completed 0\n"), std::string::npos) << action;
        EXPECT_EQ(transcript.find("[Program finished"), std::string::npos) << action;
        EXPECT_NE(transcript.find(std::string(action) == "loop" ? "line 1" : "waiting"),
                  std::string::npos)
            << action;
    }
}

// The transcript is written as the text arrives: after Quit in the middle
// of a flood it holds every line whose write had returned.
TEST_F(ConsoleApp, TranscriptAfterQuitHoldsEveryLineWritten) {
    ConsoleProgram program(*server, "recorded");
    ASSERT_FALSE(program.window().empty()) << program.log();
    long recorded = -1;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (recorded < 20000 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream(program.gate()) >> recorded;
    }
    program.key("ctrl+q");
    EXPECT_EQ(program.exitStatus(), 0) << program.log();
    std::ifstream(program.gate()) >> recorded;
    ASSERT_GE(recorded, 20000);
    std::string runs = program.runs();
    EXPECT_EQ(runs.rfind("output \"line 0\\n", 0), 0u);
    for (long line : {1L, recorded / 2, recorded - 1, recorded}) {
        EXPECT_NE(runs.find("\\nline " + std::to_string(line) + "\\n"), std::string::npos)
            << line << " of " << recorded;
    }
}

TEST_F(ConsoleApp, ReadingAgainBringsTheConsoleForwardAsTheKeyWindow) {
    ConsoleProgram first(*server, "reread");
    ASSERT_TRUE(first.waitUntilReading()) << first.log();
    first.type("x");
    first.key("Return");
    ConsoleProgram second(*server, "block");
    ASSERT_TRUE(second.waitUntilReading()) << second.log();
    second.window();
    auto focused = [&] {
        std::string id;
        std::istringstream(first.xdotool({"getwindowfocus"})) >> id;
        return id;
    };
    ASSERT_EQ(focused(), second.window());
    std::ofstream(first.gate()) << "open";
    ASSERT_TRUE(first.waitUntilReading()) << first.log();
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (focused() != first.window() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(focused(), first.window());
}

// The console takes the keyboard when it first shows, and not again when
// it shows anew later (here unmapped and mapped while another window has
// the keyboard).
TEST_F(ConsoleApp, AConsoleShownAgainLeavesTheKeyboardWhereItIs) {
    ConsoleProgram first(*server, "block");
    ASSERT_TRUE(first.waitUntilReading()) << first.log();
    std::string shownAgain = first.window();
    ConsoleProgram second(*server, "block");
    ASSERT_TRUE(second.waitUntilReading()) << second.log();
    std::string other = second.window();
    ASSERT_FALSE(other.empty());
    first.xdotool({"windowunmap", "--sync", shownAgain});
    first.xdotool({"windowmap", "--sync", shownAgain});
    std::string focused;
    auto until = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < until && focused != shownAgain) {
        std::istringstream(first.xdotool({"getwindowfocus"})) >> focused;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(focused, other);
}

// How a program ends: what the console shows after its output, and the
// exit status at RETURN.
TEST_F(ConsoleApp, FailuresShowARedLineAndGiveTheirExitStatus) {
    const std::string crashOutput = "output \"before the crash\\npartial\"\n";
    const std::string finish = "output \"\\n\\n[Program finished -- Hit RETURN to exit] \"\n";
    struct Row {
        const char* action;
        std::string runs;
        int status;
    };
    const Row rows[] = {
        {"throwother",
         "output \"about to throw\\n\"\n"
         "error \"Error: unexpected exception std::runtime_error: not an ErrorException\\n\"\n" +
             finish,
         1},
        {"throwint", "error \"Error: unexpected exception int\\n\"\n" + finish, 1},
        {"throwtext", "error \"Error: unexpected exception: list is empty\\n\"\n" + finish, 1},
        {"threadthrow",
         "output \"about to throw\\n\"\n"
         "error \"Error: unexpected exception std::runtime_error: from a thread\\n\"\n" +
             finish,
         1},
        {"recursion",
         crashOutput + "error \"\\nThe program crashed: segmentation fault\\n\"\n" + finish,
         128 + SIGSEGV},
        {"returnone", finish, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        ConsoleProgram program(*server, row.action);
        EXPECT_TRUE(program.waitUntilCompleted()) << row.action << program.log();
        program.key("Return");
        EXPECT_EQ(program.exitStatus(), row.status) << row.action << program.log();
        EXPECT_EQ(withoutPlaces(program.runs()), row.runs + "input \"\\n\"\n") << row.action;
    }
}

// The red line starts on a line of its own after a prompt, also one the
// program printed through C stdio, but not after the line typed in answer.
TEST_F(ConsoleApp, TheRedLineStartsOnAFreshLine) {
    const std::string finish = "output \"\\n\\n[Program finished -- Hit RETURN to exit] \"\n";
    struct Row {
        const char* action;
        const char* typed;
        std::string runs;
    };
    const Row rows[] = {
        {"promptfail", nullptr,
         "output \"Enter a number: \"\nerror \"\\nError: The number is missing\\n\"\n" + finish},
        {"promptcrash", nullptr,
         "output \"Enter a number: \"\nerror \"\\nThe program crashed: segmentation fault\\n\"\n" +
             finish},
        {"askfail", "7",
         "output \"Enter a number: \"\ninput \"7\\n\"\n"
         "error \"Error: The number is missing\\n\"\n" +
             finish},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        ConsoleProgram program(*server, row.action);
        if (row.typed != nullptr) {
            EXPECT_TRUE(program.waitUntilReading()) << program.log();
            program.type(row.typed);
            program.key("Return");
        }
        EXPECT_TRUE(program.waitUntilCompleted()) << program.log();
        EXPECT_EQ(withoutPlaces(program.runs()), row.runs);
    }
}

// A failure's place in the program's own source: the first lines under the
// red line name the function and the line where it went wrong, then the
// call that led there; the finish line follows. Where the place cannot be
// read (a stripped copy, libdw that cannot be loaded), the finish line
// follows the red line at once.
TEST_F(ConsoleApp, AFailureShowsThePlaceInTheProgramsOwnSource) {
    auto at = [](const std::string& function, const std::string& marker) {
        return "  at " + function +
               " (faults_main.cpp:" + std::to_string(lineMarked(FAULTS_SOURCE, marker)) + ")\\n";
    };
    struct Row {
        const char* action;
        std::string redLine;
        std::string place;
    };
    const Row rows[] = {
        {"vectorindex", "Error: Selection index out of range",
         at("sumFirst(Vector<int>&, int)", "vector-get") + at("Main()", "main-vector")},
        {"nullpointer", "The program crashed: segmentation fault",
         at("store(int*, int)", "null-write") + at("Main()", "main-null")},
        {"ownerror", "Error: checkAge: negative age",
         at("checkAge(int)", "own-error") + at("Main()", "main-error")},
        {"ownthrow", "Error: unexpected exception std::invalid_argument: not a grade: Q",
         at("parseGrade(std::string const&)", "own-throw") + at("Main()", "main-throw")},
        {"threadcrash", "The program crashed: segmentation fault",
         at("store(int*, int)", "null-write") + at("storeOnThread(int*)", "thread-store")},
        {"threadthrow", "Error: unexpected exception std::invalid_argument: not a grade: B",
         at("parseGrade(std::string const&)", "own-throw") + at("gradeOnThread()", "thread-grade")},
    };
    PlacelessRuns placeless(FAULTS_PROGRAM);
    ASSERT_FALSE(placeless.runs.empty()) << "no stripped copy of " << FAULTS_PROGRAM;
    std::vector<PlacelessRun> ways = {{"the program", FAULTS_PROGRAM, {}}};
    ways.insert(ways.end(), placeless.runs.begin(), placeless.runs.end());
    for (const PlacelessRun& way : ways) {
        SCOPED_TRACE(way.what);
        bool placed = &way == &ways.front();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.action);
            ConsoleProgram program(*server, row.action, "", way.program, way.environment);
            std::string what = way.what + ": " + row.action;
            EXPECT_TRUE(program.waitUntilCompleted()) << what << program.log();
            EXPECT_NE(
                program.runs().find("error \"" + row.redLine + "\\n" + (placed ? row.place : "") +
                                    "\"\noutput \"\\n\\n[Program finished"),
                std::string::npos)
                << what << "\n"
                << program.runs();
        }
    }
}

// A fatal signal on Main's thread or on any other thread of the program:
// the program stops, what it wrote shows, then the red line naming the
// signal and the finish line; the status at RETURN is 128 + the signal.
TEST_F(ConsoleApp, FatalSignalsOnAnyThreadShowTheirRedLineAndStatus) {
    struct Row {
        const char* action;
        const char* meaning;
        int signal;
    };
    const Row rows[] = {
        {"nullpointer", "segmentation fault", SIGSEGV},
        {"divide", "arithmetic error", SIGFPE},
        {"illegal", "illegal instruction", SIGILL},
        {"bus", "bus error", SIGBUS},
        {"abort", "aborted", SIGABRT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        for (const char* thread : {"", "thread:"}) {
            std::string action = std::string(thread) + row.action;
            ConsoleProgram program(*server, action);
            EXPECT_TRUE(program.waitUntilCompleted()) << action << program.log();
            EXPECT_EQ(withoutPlaces(program.runs()),
                      "output \"before the crash\\npartial\"\n"
                      "error \"\\nThe program crashed: " +
                          std::string(row.meaning) +
                          "\\n\"\n"
                          "output \"\\n\\n[Program finished -- Hit RETURN to exit] \"\n")
                << action;
            program.key("Return");
            EXPECT_EQ(program.exitStatus(), 128 + row.signal) << action << program.log();
        }
    }
}

// A painter runs on the window's thread: one that throws is reported once
// and removed; one that crashes, where the window can no longer show it, has
// its red line written to the terminal and the transcript. Either red line
// follows the prompt printed before (in the program's output buffer still,
// or not yet taken in by the console), on a line of its own.
TEST_F(ConsoleApp, APainterThatFailsIsReported) {
    ConsoleProgram throwing(*server, "painterthrow");
    ASSERT_TRUE(throwing.waitUntilShown("unexpected exception int")) << throwing.log();
    ASSERT_TRUE(throwing.waitUntilCompleted()) << throwing.log();
    std::string runs = throwing.runs();
    const std::string promptAndRedLine =
        "output \"Enter a number: \"\nerror \"\\nError: unexpected exception int\\n\"\n";
    size_t line = runs.find(promptAndRedLine);
    EXPECT_NE(line, std::string::npos) << runs;
    EXPECT_EQ(runs.find("unexpected exception", line + promptAndRedLine.size()), std::string::npos)
        << runs;
    EXPECT_NE(runs.find("after\\n"), std::string::npos) << runs;
    throwing.key("Return");
    EXPECT_EQ(throwing.exitStatus(), 0);

    ConsoleProgram crashing(*server, "painternull");
    EXPECT_EQ(crashing.exitStatus(), 128 + SIGSEGV) << crashing.log();
    EXPECT_NE(crashing.log().find("The program crashed: segmentation fault\n"), std::string::npos)
        << crashing.log();
    EXPECT_NE(
        crashing.transcript().find("output \"Enter a number: \"\n"
                                   "error \"\\nThe program crashed: segmentation fault\\n\"\n"),
        std::string::npos)
        << crashing.transcript();
}

// exit() on any thread of the program ends it as a return from Main with
// that status: the window stays until RETURN.
TEST_F(ConsoleApp, ExitKeepsTheWindowAndGivesItsStatusAtReturn) {
    for (const char* action : {"exit", "thread:exit"}) {
        ConsoleProgram program(*server, action);
        ASSERT_TRUE(program.waitUntilCompleted()) << action << program.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(program.running()) << action;
        EXPECT_EQ(program.runs(),
                  "output \"before the crash\\npartial\\n\\n[Program finished -- Hit RETURN to "
                  "exit] \"\n")
            << action;
        program.key("Return");
        EXPECT_EQ(program.exitStatus(), 3) << action << program.log();
    }
}

// SIGRTMIN sent from outside to every thread of the program, the window's
// among them, stops none: the console still takes typed lines.
TEST_F(ConsoleApp, AnOutsideRealTimeSignalLeavesTheConsoleWorking) {
    ConsoleProgram program(*server, "echo");
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    int signalled = 0;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(program.pid()) + "/task")) {
        pid_t thread = std::stoi(task.path().filename().string());
        if (syscall(SYS_tgkill, program.pid(), thread, SIGRTMIN) == 0) ++signalled;
    }
    EXPECT_GE(signalled, 2);
    kill(program.pid(), SIGRTMIN);
    program.type("Ada");
    program.key("Return");
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    program.type("21");
    program.key("Return");
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_NE(program.runs().find("twice 42"), std::string::npos) << program.runs();
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0);
}

// The position and size of one of the program's windows, the console by
// default.
std::map<std::string, int> geometryOf(ConsoleProgram& program, std::string window = "") {
    return program.geometry(window.empty() ? program.window() : window);
}

// Error output shows red, in its place among the output, however many
// writes make each line.
TEST_F(ConsoleApp, ErrorOutputShowsInRedInTheOrderWritten) {
    std::string twentyLines;
    for (int i = 0; i < 20; ++i) twentyLines += "value " + std::to_string(i) + " is odd\\n";
    std::string byTurns;
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i);
        byTurns += "output \"out " + n + "\\n\"\nerror \"err " + n + "\\n\"\noutput \"c out " + n +
                   "\\n\"\nerror \"c err " + n + "\\n\"\n";
    }
    const std::string finish = "output \"\\n\\n[Program finished -- Hit RETURN to exit] \"\n";
    struct Row {
        const char* action;
        std::string runs;
        int status;
    };
    for (const Row& row : {Row{"error",
                               "output \"before\\n\"\nerror \"EF\\n" + twentyLines +
                                   "Error: shown in red\\n\"\n" + finish,
                               1},
                           Row{"byturns", byTurns + finish, 0}}) {
        SCOPED_TRACE(row.action);
        ConsoleProgram program(*server, row.action);
        EXPECT_TRUE(program.waitUntilCompleted()) << program.log();
        EXPECT_EQ(withoutPlaces(program.runs()), row.runs);
        auto frame = geometryOf(program);
        Screenshot shot(program.x({"/usr/bin/xwd", "-root", "-silent"}));
        ASSERT_GT(shot.width, 0u);
        auto red = [](int r, int g, int b) { return r > 180 && g < 90 && b < 90; };
        auto black = [](int r, int g, int b) { return r < 60 && g < 60 && b < 60; };
        int x = frame["X"], y = frame["Y"], w = frame["WIDTH"], h = frame["HEIGHT"];
        EXPECT_GT(shot.count(x, y, w, h, red), 150);
        EXPECT_GT(shot.count(x, y, w, h, black), 150);
        program.key("Return");
        EXPECT_EQ(program.exitStatus(), row.status);
    }
}

TEST_F(ConsoleApp, SettingsCallsResizeTheWindowAndChangeTheFont) {
    ConsoleProgram program(*server, "settings");
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    std::string transcript = program.transcript();
    EXPECT_NE(transcript.find("\nfont 20\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("\ncontent 500x200\n"), std::string::npos) << transcript;
    EXPECT_EQ(geometryOf(program)["WIDTH"], 500);
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0);
}

// Whatever size the program asks for, the console is wholly on its screen
// (the primary monitor of two, or a small screen), centred across it where
// it fits; the text keeps its size. Under a window manager the whole frame
// is on the screen, the title bar and the borders that it adds as it shows
// the window among them.
TEST_F(ConsoleApp, TheConsoleStaysWhollyOnItsScreenAndCentredAfterSettings) {
    struct Row {
        const char* what;
        const char* screen;
        QRect monitor;  // the primary one; empty: the whole screen
        const char* action;
        const char* font;
        bool managed;  // under openbox
    };
    const Row rows[] = {
        {"1366 x 768, 1000 x 700 asked",
         "1366x768x24",
         {0, 0, 1366, 768},
         "large",
         "\nfont 18\n",
         false},
        {"1366 x 768, a font alone",
         "1366x768x24",
         {0, 0, 1366, 768},
         "fontonly",
         "\nfont 14\n",
         false},
        {"two monitors, the primary on the right",
         "3286x1080x24",
         {1366, 0, 1920, 1080},
         "large",
         "\nfont 18\n",
         false},
        {"two monitors, the primary the smaller",
         "3286x1080x24",
         {1920, 0, 1366, 768},
         "large",
         "\nfont 18\n",
         false},
        {"openbox, 1366 x 768, 1000 x 700 asked",
         "1366x768x24",
         {0, 0, 1366, 768},
         "large",
         "\nfont 18\n",
         true},
        {"openbox, 1366 x 768, a font alone",
         "1366x768x24",
         {0, 0, 1366, 768},
         "fontonly",
         "\nfont 14\n",
         true},
    };
    auto monitor = [](const QRect& r) {
        return std::to_string(r.width()) + "/" + std::to_string(r.width() * 254 / 960) + "x" +
               std::to_string(r.height()) + "/" + std::to_string(r.height() * 254 / 960) + "+" +
               std::to_string(r.x()) + "+" + std::to_string(r.y());
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualDisplay display(row.screen);
        EXPECT_FALSE(display.name.empty()) << "Xvfb did not start";
        if (row.monitor.width() != std::stoi(row.screen)) {
            QRect other = row.monitor.x() == 0
                              ? QRect(row.monitor.width(), 0, 3286 - row.monitor.width(), 1080)
                              : QRect(0, 0, row.monitor.x(), 1080);
            display.run(
                {"/usr/bin/xrandr", "--setmonitor", "*main", monitor(row.monitor), "screen"});
            display.run({"/usr/bin/xrandr", "--setmonitor", "side", monitor(other), "none"});
        }
        if (row.managed) {
            ASSERT_TRUE(display.startWindowManager());
        }
        ConsoleProgram program(display, row.action);
        EXPECT_TRUE(program.waitUntilCompleted()) << program.log();
        EXPECT_NE(program.transcript().find(row.font), std::string::npos) << program.transcript();
        // A window manager may frame and move the window a moment after
        // the program has ended.
        QRect console;
        bool onMonitor = ConsoleProgram::waitFor([&] {
            auto frame = display.frameOf(program.window());
            console = QRect(frame["X"], frame["Y"], frame["WIDTH"], frame["HEIGHT"]);
            return row.monitor.contains(console);
        });
        int left = console.left() - row.monitor.left();
        int right = row.monitor.right() - console.right();
        EXPECT_TRUE(onMonitor) << console.x() << "," << console.y() << " " << console.width() << "x"
                               << console.height();
        EXPECT_LE(std::abs(left - right), 1) << "margins " << left << " and " << right;
        program.key("Return");
        EXPECT_EQ(program.exitStatus(), 0);
    }
}

TEST_F(ConsoleApp, TheConsoleFontFileSetsTheFontAndTheStoredSize) {
    struct Row {
        const char* file;
        const char* font;
        const char* content;
    };
    for (const Row& row :
         {Row{"Monaco-14\nignored-30\n", "\nfont 14\n", "\ncontent 600x300\n"},
          Row{"\n", "\nfont 18\n", "\ncontent 600x300\n"}, Row{"", "", "\ncontent 750x300\n"}}) {
        ConsoleProgram program(*server, "plain", row.file);
        ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
        std::string transcript = program.transcript();
        EXPECT_NE(transcript.find(row.font), std::string::npos) << row.file << transcript;
        EXPECT_NE(transcript.find(row.content), std::string::npos) << row.file << transcript;
        program.key("Return");
        EXPECT_EQ(program.exitStatus(), 0);
    }
}

TEST_F(ConsoleApp, MiddleButtonPastesTheSelectedWordAtTheEnd) {
    ConsoleProgram program(*server, "pick");
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    auto frame = geometryOf(program);
    // The first line of text: below the menu bar, at the left margin.
    program.xdotool(
        {"mousemove", "--sync", std::to_string(frame["X"] + 12), std::to_string(frame["Y"] + 30)});
    program.xdotool({"click", "--repeat", "2", "1"});
    program.xdotool({"click", "2"});
    program.key("Return");
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_EQ(program.runs(),
              "output \"pick me\\n\"\n"
              "input \"pick\\n\"\n"
              "output \"got pick\\n\\n\\n[Program finished -- Hit RETURN to exit] \"\n");
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0);
}

// quillet started from another directory reads the data file beside its
// executable, and in the console each error is a line of its output.
TEST_F(ConsoleApp, QuilletReadsItsBundledDataFileAndGoesOnAfterErrors) {
    const std::string unsupported = "JSON element type passed to parseJSON not yet supported.\\n";
    auto unsupportedTimes = [&](int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += unsupported;
        return text;
    };
    ConsoleProgram program(*server, "", "", QUILLET);
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_EQ(program.runs(),
              "output \"42\\n" + unsupportedTimes(3) + "7\\n" + unsupported + "3\\n" + unsupported +
                  "5\\nstringToInteger: Illegal integer format (12abc)\\n" + unsupported + "1\\n" +
                  unsupported + "2\\n" + unsupported + "3\\n" + unsupportedTimes(3) +
                  "5\\n7\\n\\nEverything's been read in and printed out.\\n" +
                  "\\n\\n[Program finished -- Hit RETURN to exit] \"\n");
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 0);
}

// Records named with a relative path land in the directory where the
// program was started (the console works in the executable's), in the file
// of the name's bytes even when they are no UTF-8; one that cannot be
// written is said in a line on the terminal's standard error, at start for
// the transcript, at the end for the snapshot, and the exit status is 2.
TEST_F(ConsoleApp, RecordsGoWhereTheProgramStartedAndFailuresAreSaid) {
    ConsoleProgram relative(
        *server, "window", "", CONSOLE_PROGRAM,
        {{"GWINDOW_SNAPSHOT", "picture.png"}, {"CONSOLE_TRANSCRIPT", "transcript\xff\xfe"}});
    ASSERT_TRUE(relative.waitUntilCompleted())
        << "no transcript in the file named transcript\\xff\\xfe\n"
        << relative.log();
    relative.key("Return");
    EXPECT_EQ(relative.exitStatus(), 0) << relative.log();
    EXPECT_TRUE(fs::exists(relative.scratchFile("picture.png")));
    EXPECT_FALSE(fs::exists(fs::path(CONSOLE_PROGRAM).parent_path() / "picture.png"));

    struct Row {
        const char* variable;
        const char* what;
    };
    for (const Row& row : {Row{"CONSOLE_TRANSCRIPT", "console transcript"},
                           Row{"GWINDOW_SNAPSHOT", "graphics window snapshot"}}) {
        SCOPED_TRACE(row.variable);
        for (const char* path : {"/nonexistent/x", "/tmp", "/dev/full"}) {
            ConsoleProgram program(*server, "window", "", CONSOLE_PROGRAM, {{row.variable, path}});
            std::string line =
                std::string("The ") + row.what + " cannot be written to " + path + ": ";
            bool transcript = std::string(row.variable) == "CONSOLE_TRANSCRIPT";
            if (transcript) {
                EXPECT_TRUE(program.waitUntilLogged(line)) << path << program.log();
                program.key("ctrl+q");
            } else {
                EXPECT_TRUE(program.waitUntilCompleted()) << path << program.log();
                program.key("Return");
            }
            EXPECT_EQ(program.exitStatus(), 2) << row.variable << "=" << path << program.log();
            std::string log = program.log();
            size_t at = log.find(line);
            EXPECT_NE(at, std::string::npos) << row.variable << "=" << path << log;
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "said once: " << log;
        }
    }
}

// A record of a console session holds each line typed once, as an input
// line.
TEST_F(ConsoleApp, ARecordHoldsEachTypedLineOnce) {
    ConsoleProgram program(*server, "reread", "", CONSOLE_PROGRAM,
                           {{"GWINDOW_RECORD", "record.txt"}});
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    program.type("Ada");
    program.key("Return");
    ASSERT_TRUE(program.waitUntilShown("first Ada")) << program.log();
    std::istringstream lines(fileContents(program.scratchFile("record.txt")));
    std::string inputs;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("wait ", 0) != 0) inputs += line + "\n";
    }
    EXPECT_EQ(inputs, "input Ada\n");
}

// A copy of quillet with no data file beside it says so in red and fails.
TEST_F(ConsoleApp, QuilletWithoutItsDataFileSaysSoAndFails) {
    TemporaryFolder alone("consoleapp-quillet");
    fs::copy_file(QUILLET, alone / "quillet");
    ConsoleProgram program(*server, "", "", (alone / "quillet").string());
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_EQ(withoutPlaces(program.runs()),
              "error \"Error: Cannot open data file marbet-data.txt\\n\"\n"
              "output \"\\n\\n[Program finished -- Hit RETURN to exit] \"\n");
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 1);
}

// The sound program in its console: the user program's thread plays a sound
// to its end while the event loop runs, and the last error shows in red.
TEST_F(ConsoleApp, SoundsPlayToTheirEndAndTheirErrorsShowInTheConsole) {
    TemporaryFolder sounds("consoleapp-sound");
    ConsoleProgram program(*server, "", "", SOUND_PROGRAM, {{"SOUND_DIR", sounds.path().string()}});
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_EQ(withoutPlaces(program.runs()),
              "output \"half.wav took 0.5 s to 1 s: yes\\nsound off: missing.wav skipped\\n\"\n"
              "error \"Error: Cannot find sound named missing.wav.  Make sure that it exists and "
              "is in the Sounds folder.\\n\"\n"
              "output \"\\n\\n[Program finished -- Hit RETURN to exit] \"\n");
    // No GLib or GStreamer warning, whatever audio output the machine has.
    EXPECT_EQ(program.log().find("WARNING"), std::string::npos) << program.log();
    EXPECT_EQ(program.log().find("CRITICAL"), std::string::npos) << program.log();
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 1) << "the program ended with an error";
}

// A damaged PNG: Qt's PNG reader (libpng) complains on the error stream by
// itself; only the library's own error may show.
TEST_F(ConsoleApp, ADamagedImageShowsTheLibrarysErrorAlone) {
    TemporaryFolder folder("consoleapp-image");
    std::string image = writeDamagedPng(folder / "damaged.png");
    ConsoleProgram program(*server, "image", "", GWINDOW_PROGRAM, {{"TEST_IMAGE", image}});
    ASSERT_TRUE(program.waitUntilCompleted()) << program.log();
    EXPECT_EQ(withoutPlaces(program.runs()),
              "error \"Error: Could not open image for " + image +
                  "\\n\"\n"
                  "output \"\\n\\n[Program finished -- Hit RETURN to exit] \"\n");
    EXPECT_EQ(program.log().find("libpng"), std::string::npos) << program.log();
    program.key("Return");
    EXPECT_EQ(program.exitStatus(), 1);
}

// A visible window of the program other than the console, with a name
// that matches the pattern when one is given; waits up to ten seconds for
// it to show.
std::string otherWindow(ConsoleProgram& program, const std::string& pattern = "") {
    std::vector<std::string> search = {"search", "--all", "--onlyvisible", "--pid",
                                       std::to_string(program.pid())};
    if (!pattern.empty()) search.insert(search.end(), {"--name", pattern});
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        std::istringstream found(program.xdotool(search));
        std::string id;
        while (found >> id) {
            if (id != program.window()) return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
}

TEST_F(ConsoleApp, TheApplicationMenuShowsTheAboutBox) {
    ConsoleProgram program(*server, "block");
    ASSERT_TRUE(program.waitUntilReading()) << program.log();
    auto click = [&](const std::string& window, int dx, int dy) {
        auto frame = geometryOf(program, window);
        program.xdotool({"mousemove", "--sync", std::to_string(frame["X"] + dx),
                         std::to_string(frame["Y"] + dy), "click", "1"});
    };
    click(program.window(), 15, 9);  // the application menu's title
    std::string menu = otherWindow(program);
    ASSERT_FALSE(menu.empty()) << "the menu did not open";
    click(menu, 20, 12);  // its first item
    std::string about = otherWindow(program, "^About Tarsel Project$");
    ASSERT_FALSE(about.empty());
    program.xdotool({"windowfocus", "--sync", about, "key", "Return"});
    program.xdotool({"windowfocus", "--sync", program.window(), "key", "ctrl+q"});
    EXPECT_EQ(program.exitStatus(), 0);
}

}  // namespace
