// Whole programs driven by an event script in the terminal (no display):
// the events they read, the snapshots the script takes, a script that
// cannot be read, the end of input, and a grader's timeout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sanitizers.h"
#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

uint32_t pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// A scratch directory for the run's script, log and pictures; the program
// starts there, without a display.
class ScriptedRun : public testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() /
                    ("eventscript-" + std::to_string(getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    ProcessOptions options(const std::string& script) {
        std::ofstream(directory / "script.txt") << script;
        ProcessOptions run = plainMode();
        run.environment["DISPLAY"] = std::nullopt;
        run.environment["WAYLAND_DISPLAY"] = std::nullopt;
        run.environment["GWINDOW_EVENTS"] = "script.txt";
        run.environment["GWINDOW_SNAPSHOT"] = "end.png";
        run.workingDirectory = directory.string();
        return run;
    }
    QImage picture(const std::string& name) const {
        return QImage(QString::fromStdString((directory / name).string()), "PNG");
    }

    fs::path directory;
};

// The events program logs the mouse events it reads; the window's content
// is 500 x 300, so points beyond it give nothing. Once the script has ended
// its next wait fails, and the snapshot is written as at any end.
TEST_F(ScriptedRun, TheProgramReadsTheScriptsEventsAndItsLastWaitFails) {
    ProcessOptions run = options(
        "idle\nclick 40 50\nmove 600 10\nmove 20 299\ndrag 10 10 20 10 2\nwait 20\nmove 5 5\n");
    run.environment["EVENTS_ACTION"] = "log";
    run.environment["EVENTS_LOG"] = "events.log";
    ProcessResult result = runProcess({EVENTS_PROGRAM}, run);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "Error: waitForEvent: no more input: the event script has ended\n");
    EXPECT_EQ(fileContents(directory / "events.log"),
              "GMouseEvent:MOUSE_PRESSED(40, 50) current\n"
              "GMouseEvent:MOUSE_RELEASED(40, 50) current\n"
              "GMouseEvent:MOUSE_CLICKED(40, 50) current\n"
              "GMouseEvent:MOUSE_MOVED(20, 299) current\n"
              "GMouseEvent:MOUSE_PRESSED(10, 10) current\n"
              "GMouseEvent:MOUSE_DRAGGED(15, 10) current\n"
              "GMouseEvent:MOUSE_DRAGGED(20, 10) current\n"
              "GMouseEvent:MOUSE_RELEASED(20, 10) current\n"
              "GMouseEvent:MOUSE_MOVED(5, 5) current\n");
    EXPECT_EQ(picture("end.png").size(), QSize(500, 300));
}

TEST_F(ScriptedRun, AScriptLineThatCannotBeReadStopsTheProgramBeforeItRuns) {
    ProcessResult result = runProcess({PAINT}, options("idle\nclick 1 2\ndrag 1 2 3\n"));
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError,
              "Error: GWINDOW_EVENTS: script.txt, line 3: missing y: drag 1 2 3\n");
    for (const char* key : {"\xC1\x81", "\xED\xA0\x80"}) {
        result = runProcess({PAINT}, options(std::string("idle\nkey ") + key + "\n"));
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(
            result.standardError.rfind(
                "Error: GWINDOW_EVENTS: script.txt, line 2: text that is not UTF-8: key \\x", 0),
            0u)
            << result.standardError;
    }
    ProcessOptions missing = options("");
    missing.environment["GWINDOW_EVENTS"] = "absent.txt";
    result = runProcess({PAINT}, missing);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError,
              "Error: GWINDOW_EVENTS: cannot read absent.txt: No such file or directory\n");
}

// A record variable set to the empty string is as if it were not set: no
// script, no snapshot, no record, and no complaint about an unwritable one.
TEST_F(ScriptedRun, ARecordVariableSetEmptyIsAsIfUnset) {
    struct Row {
        const char* variable;
        const char* error;  // what the program's last wait says
    };
    const Row rows[] = {
        {"GWINDOW_EVENTS",
         "Error: waitForEvent: no more input: no window on the screen and no event script\n"},
        {"GWINDOW_SNAPSHOT", "Error: waitForEvent: no more input: the event script has ended\n"},
        {"GWINDOW_RECORD", "Error: waitForEvent: no more input: the event script has ended\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.variable);
        ProcessOptions run = options("click 40 50\n");
        run.environment["EVENTS_ACTION"] = "log";
        run.environment["EVENTS_LOG"] = "events.log";
        run.environment[row.variable] = "";
        ProcessResult result = runProcess({EVENTS_PROGRAM}, run);
        EXPECT_EQ(result.standardError, row.error);
        EXPECT_EQ(result.exitStatus, 1);
    }
}

// Standard input comes from the script alone and ends with it.
TEST_F(ScriptedRun, InputLinesAreWhatTheProgramReadsOnStandardInput) {
    ProcessOptions run = options("input one\nwait 20\ninput  two \ninput\n");
    run.environment["EVENTS_ACTION"] = "echo";
    run.input = "not from the script\n";
    ProcessResult result = runProcess({EVENTS_PROGRAM}, run);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "got one\ngot  two \ngot \n");
}

// The paint example's own script: each snapshot shows the drawing up to its
// line and nothing after it.
TEST_F(ScriptedRun, ThePaintExamplesScriptTakesEachSnapshotAtItsLine) {
    ProcessOptions run = options(fileContents(PAINT_SCRIPT));
    ProcessResult result = runProcess({PAINT}, run);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    QImage black = picture("black-stroke.png"), red = picture("red-pen.png"),
           end = picture("end.png");
    ASSERT_EQ(black.size(), QSize(500, 300));
    ASSERT_EQ(red.size(), QSize(500, 300));
    ASSERT_EQ(end.size(), QSize(500, 300));
    EXPECT_EQ(pixel(black, 150, 100), 0x000000u) << "the black stroke";
    EXPECT_EQ(pixel(black, 10, 10), 0x000000u) << "the black swatch";
    EXPECT_EQ(pixel(red, 10, 10), 0xFF0000u) << "the swatch turned red";
    EXPECT_EQ(pixel(red, 300, 225), 0xFFFFFFu) << "no red stroke yet";
    EXPECT_EQ(pixel(end, 300, 225), 0xFF0000u) << "the red stroke";
    EXPECT_EQ(pixel(end, 150, 100), 0x000000u);
}

// The snake example's own script turns the snake up at its first step, so
// that it runs into the top wall: its body ends in column 7, rows 0 to 4.
TEST_F(ScriptedRun, TheSnakeExamplesScriptTurnsItIntoTheTopWall) {
    ProcessResult result = runProcess({SNAKE}, options(fileContents(SNAKE_SCRIPT)));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput,
              "Steer with the arrow keys in the snake's window; eat the red squares.\n"
              "Game over: the snake hit the wall. Score: 0\n");
    QImage end = picture("end.png");
    ASSERT_EQ(end.size(), QSize(600, 400));
    auto square = [&](int column, int row) { return pixel(end, column * 20 + 10, row * 20 + 10); };
    for (int row = 0; row <= 4; ++row) EXPECT_EQ(square(7, row), 0x595959u) << "row " << row;
    EXPECT_EQ(square(7, 5), 0xFFFFFFu);
    EXPECT_EQ(square(6, 10), 0xFFFFFFu);
    EXPECT_EQ(square(12, 10), 0xFF0000u) << "the food, not eaten";
}

// A program that never ends, stopped as a grader's timeout stops it: what
// it printed and its picture are kept, and it ends by the signal.
TEST_F(ScriptedRun, AProgramStoppedByASignalKeepsItsOutputAndItsSnapshot) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ProcessOptions run = options("");
        run.environment.erase("GWINDOW_EVENTS");
        run.environment["EVENTS_ACTION"] = "endless";
        run.timeoutSeconds = 1.5;
        run.timeoutSignal = signal;
        fs::remove(directory / "end.png");
        ProcessResult result = runProcess({EVENTS_PROGRAM}, run);
        EXPECT_TRUE(result.timedOut) << signal;
        EXPECT_EQ(result.signal, signal);
        EXPECT_EQ(result.standardOutput, "one\ntwo\nthree\n") << signal;
        QImage end = picture("end.png");
        ASSERT_EQ(end.size(), QSize(500, 300)) << signal;
        EXPECT_EQ(pixel(end, 20, 20), 0x000000u) << signal;
    }
}

// Idle ends when the program waits for anything: an event with none queued,
// a line of standard input with none there, or nothing more (it has ended).
// Each run would hang at its first idle line otherwise.
TEST_F(ScriptedRun, IdleEndsWhenTheProgramWaitsForAnyInputOrHasEnded) {
    const struct {
        const char* action;
        const char* script;
        const char* output;
    } rows[] = {
        {"greet", "idle\nclick 5 5\nidle\ninput Ann\nidle\n",
         "Click the window, then type your name.\nHello, Ann\n"},
        {"echo", "idle\ninput one\nidle\ninput two\nidle\n", "got one\ngot two\n"},
        {"echo", "input one\nidle\nidle\n", "got one\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        ProcessOptions run = options(row.script);
        run.environment["EVENTS_ACTION"] = row.action;
        run.timeoutSeconds = 20;
        ProcessResult result = runProcess({EVENTS_PROGRAM}, run);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_EQ(result.standardOutput, row.output);
    }
}

// A snapshot waits until the program has handled the events before it: the
// three clicks are drawn, in every run.
TEST_F(ScriptedRun, ASnapshotAfterThreeClicksShowsThemInEveryRun) {
    ProcessOptions run =
        options("idle\nclick 10 10\nclick 40 20\nclick 70 30\nsnapshot dots.png\n");
    run.environment["EVENTS_ACTION"] = "dots";
    std::string first;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        fs::remove(directory / "dots.png");
        ProcessResult result = runProcess({EVENTS_PROGRAM}, run);
        EXPECT_EQ(result.exitStatus, 1) << "its last wait fails";
        QImage dots = picture("dots.png");
        ASSERT_EQ(dots.size(), QSize(500, 300));
        for (QPoint click : {QPoint(10, 10), QPoint(40, 20), QPoint(70, 30)}) {
            SCOPED_TRACE(testing::Message() << click.x() << "," << click.y());
            EXPECT_EQ(pixel(dots, click.x(), click.y()), 0x000000u) << click.x();
        }
        std::string bytes = fileContents(directory / "dots.png");
        if (i == 0) first = bytes;
        EXPECT_EQ(bytes, first);
    }
}

// Under script time an animation's picture after frame N is the same in
// every run, however many run side by side: the clock moves only while the
// program and the script wait, straight to the next deadline. The script's
// lines at a moment come before the program's, so the snapshot after wait
// 16 * 50 shows frames 0 to 49.
TEST_F(ScriptedRun, UnderScriptTimeAnAnimationsPictureAfterFrameNRepeats) {
    for (const char* action : {"frames", "ticks"}) {
        SCOPED_TRACE(action);
        ProcessOptions run = options("clock script\nwait 800\nsnapshot at50.png\n");
        run.environment["EVENTS_ACTION"] = action;
        std::string sideBySide;
        for (int i = 0; i < 10; ++i) {
            fs::path folder = directory / (std::string(action) + std::to_string(i));
            fs::create_directories(folder);
            fs::copy_file(directory / "script.txt", folder / "script.txt",
                          fs::copy_options::overwrite_existing);
            sideBySide += "(cd '" + folder.string() + "' && \"$0\"; echo $? > status) & ";
        }
        ProcessResult all = runProcess({"/bin/sh", "-c", sideBySide + "wait", EVENTS_PROGRAM}, run);
        EXPECT_EQ(all.standardError, "");
        std::string first;
        for (int i = 0; i < 10; ++i) {
            fs::path folder = directory / (std::string(action) + std::to_string(i));
            EXPECT_EQ(fileContents(folder / "status"), "0\n") << i;
            QImage at50(QString::fromStdString((folder / "at50.png").string()), "PNG"),
                end(QString::fromStdString((folder / "end.png").string()), "PNG");
            ASSERT_EQ(at50.size(), QSize(500, 300)) << i;
            EXPECT_EQ(pixel(at50, 98, 100), 0x000000u) << i;
            EXPECT_EQ(pixel(at50, 100, 100), 0xFFFFFFu) << i;
            EXPECT_EQ(pixel(end, 478, 100), 0x000000u) << i;
            EXPECT_EQ(pixel(end, 480, 100), 0xFFFFFFu) << i;
            std::string bytes = fileContents(folder / "at50.png");
            if (i == 0) first = bytes;
            EXPECT_EQ(bytes, first) << i;
        }
    }
}

// Without a display and without NOCONSOLE the program runs by the
// console's rules: an input-checking loop catches its error and asks again,
// an uncaught error shows its red line and gives the console's status 1,
// and the program works in its own folder; a script's input lines are read
// the same way. NOCONSOLE keeps the plain mode: the first error ends it.
TEST_F(ScriptedRun, WithoutADisplayTheProgramRunsByTheConsolesRules) {
    const std::string notice =
        "The program runs in the terminal: no console window (DISPLAY and WAYLAND_DISPLAY are "
        "not set).\n";
    const std::string folder = fs::path(EVENTS_PROGRAM).parent_path().string();
    const std::string asked =
        "Number? again: stringToInteger: Illegal integer format (x)\n"
        "Number? got 12 in " +
        folder + "\n";
    const struct {
        const char* name;
        bool noConsole;
        const char* script;  // "" for none: the input is standard input's
        const char* input;
        int status;
        std::string output, error;
    } rows[] = {
        {"caught", false, "", "x\n12\n", 0, asked, notice},
        {"scripted", false, "input x\ninput 12\n", "", 0, asked, notice},
        {"uncaught", false, "", "x\n", 1,
         "Number? again: stringToInteger: Illegal integer format (x)\nNumber? ",
         notice + "Error: no number given\n"},
        {"plain", true, "", "x\n12\n", 1, "Number? ",
         "Error: stringToInteger: Illegal integer format (x)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProcessOptions run = options(row.script);
        if (*row.script == '\0') run.environment.erase("GWINDOW_EVENTS");
        if (!row.noConsole) run.environment["NOCONSOLE"] = std::nullopt;
        run.environment["EVENTS_ACTION"] = "ask";
        run.input = row.input;
        ProcessResult result = runProcess({EVENTS_PROGRAM}, run);
        EXPECT_EQ(result.exitStatus, row.status);
        EXPECT_EQ(result.standardOutput, row.output);
        EXPECT_EQ(result.standardError.substr(0, row.error.size()), row.error);
    }
}

// A script's length costs no memory: two million moves (an idle line after
// every ten thousand, so that the program's unread events stay few) take
// the program's largest resident size a few megabytes past that of a script
// of one move (kept in memory, the moves alone would take 64 MB). The
// click at the end shows that every line was played.
TEST_F(ScriptedRun, ALongScriptRunsInTheMemoryOfAShortOne) {
    if (kAddressSanitizer || kThreadSanitizer) {
        GTEST_SKIP() << "a sanitizer's shadow memory and quarantine of freed blocks make the "
                        "resident size no measure of the program's own";
    }
    ProcessOptions shortRun = options("idle\nmove 1 1\nclick 100 100\nidle\n");
    shortRun.environment["EVENTS_ACTION"] = "dots";
    ProcessResult shortScript = runProcess({EVENTS_PROGRAM}, shortRun);
    ASSERT_EQ(pixel(picture("end.png"), 100, 100), 0x000000u) << shortScript.standardError;
    fs::remove(directory / "end.png");

    const int moves = 2000000;
    std::string script = "idle\n";
    script.reserve(size_t(moves) * 13);
    for (int i = 1; i <= moves; ++i) {
        script += "move " + std::to_string(i % 500) + " " + std::to_string(i % 300) + "\n";
        if (i % 10000 == 0) script += "idle\n";
    }
    script += "click 100 100\nidle\n";
    ProcessOptions longRun = options(script);
    script.clear();
    script.shrink_to_fit();
    longRun.environment["EVENTS_ACTION"] = "dots";
    ProcessResult longScript = runProcess({EVENTS_PROGRAM}, longRun);
    EXPECT_EQ(longScript.standardError,
              "Error: waitForClick: no more input: the event script has ended\n");
    EXPECT_EQ(pixel(picture("end.png"), 100, 100), 0x000000u) << "the last line was played";
    const long boundKilobytes = 24 * 1024;
    EXPECT_LT(longScript.peakMemoryKilobytes - shortScript.peakMemoryKilobytes, boundKilobytes)
        << "short script " << shortScript.peakMemoryKilobytes << " KiB, long script "
        << longScript.peakMemoryKilobytes << " KiB";
}

}  // namespace
