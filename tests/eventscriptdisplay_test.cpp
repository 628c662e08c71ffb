// Event scripts and records with real windows on a virtual X display: a
// session of real clicks, drags and keys recorded (the program is killed at
// the end) and replayed without a display, the same script in the console and in the terminal, and
// a window that keeps waiting once the script has ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphicsprogram.h"
#include "subprocess.h"
#include "xdisplay.h"

namespace {

namespace fs = std::filesystem;

size_t lineCount(const fs::path& path) {
    std::string text = fileContents(path);
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// The options of a run in the terminal without a display.
ProcessOptions withoutDisplay(const std::map<std::string, std::string>& environment) {
    ProcessOptions run = plainMode();
    run.environment["DISPLAY"] = std::nullopt;
    run.environment["WAYLAND_DISPLAY"] = std::nullopt;
    for (const auto& [name, value] : environment) run.environment[name] = value;
    return run;
}

class ScriptsWithWindows : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new VirtualDisplay; }
    static void TearDownTestSuite() { delete server; }
    void SetUp() override {
        ASSERT_FALSE(server->name.empty()) << "Xvfb did not start";
        char pattern[] = "/tmp/eventscriptdisplay.XXXXXX";
        directory = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Quits the program through its console and returns its exit status.
    static int quit(GraphicsProgram& program) {
        std::string console = program.window("Console Window");
        if (console.empty()) return -1;
        server->xdotool({"windowfocus", "--sync", console, "key", "ctrl+q"});
        return program.exitStatus();
    }

    static inline VirtualDisplay* server = nullptr;
    fs::path directory;
};

TEST_F(ScriptsWithWindows, ARecordedSessionReplayedWithoutADisplayGivesTheSameEvents) {
    fs::path record = directory / "session.txt", live = directory / "live.log";
    {
        GraphicsProgram events(*server, EVENTS_PROGRAM,
                               {{"EVENTS_ACTION", "both"},
                                {"EVENTS_LOG", live.string()},
                                {"GWINDOW_RECORD", record.string()}});
        std::string window = events.window("Events");
        ASSERT_FALSE(window.empty());
        const std::vector<std::vector<std::string>> session = {
            {"mousemove", "--window", window, "40", "50", "click", "1"},
            {"mousemove", "--window", window, "100", "100", "mousedown", "1"},
            {"mousemove", "--window", window, "120", "110"},
            {"mousemove", "--window", window, "140", "120", "mouseup", "1"},
            {"windowfocus", "--sync", window, "key", "a", "shift+b", "Up", "Return", "F1"},
            {"mousemove", "--window", window, "480", "100", "mousedown", "1"},
            {"mousemove", "--window", window, "520", "100", "mouseup", "1"},
            {"mousemove", "--window", window, "470", "100"},
        };
        for (const auto& step : session) server->xdotool(step);
        // The last move is the last line of the log.
        ASSERT_TRUE(waitFor([&] {
            return fileContents(live).find("MOUSE_MOVED(470, 100)") != std::string::npos;
        })) << fileContents(live);
    }  // killed: the record is written line by line
    fs::path replayed = directory / "replayed.log";
    ProcessResult result =
        runProcess({EVENTS_PROGRAM}, withoutDisplay({{"EVENTS_ACTION", "both"},
                                                     {"EVENTS_LOG", replayed.string()},
                                                     {"GWINDOW_EVENTS", record.string()}}));
    EXPECT_EQ(result.standardError,
              "Error: waitForEvent: no more input: the event script has ended\n");
    EXPECT_GE(lineCount(live), 20u) << fileContents(live);
    EXPECT_EQ(fileContents(replayed), fileContents(live)) << fileContents(record);
}

// Pixels that the paint example's blinking cursor may cover are not
// compared: it shows or not with the timer.
int differingPixels(const QImage& a, const QImage& b, const std::vector<QPoint>& cursors) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            bool nearCursor = false;
            for (QPoint c : cursors)
                nearCursor |= std::abs(x - c.x()) <= 4 && std::abs(y - c.y()) <= 4;
            if (!nearCursor && a.pixel(x, y) != b.pixel(x, y)) ++differing;
        }
    }
    return differing;
}

// The paint example's script with its snapshots in folder.
std::string paintScriptInto(const fs::path& folder) {
    std::istringstream lines(fileContents(PAINT_SCRIPT));
    std::string script;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("snapshot ", 0) == 0)
            line = "snapshot " + (folder / line.substr(9)).string();
        script += line + "\n";
    }
    return script;
}

TEST_F(ScriptsWithWindows, TheSameScriptInTheConsoleGivesTheSnapshotsOfTheTerminal) {
    const char* const pictures[] = {"black-stroke.png", "red-pen.png"};
    fs::path inConsole = directory / "console", inTerminal = directory / "terminal";
    fs::create_directories(inConsole);
    fs::create_directories(inTerminal);
    std::ofstream(directory / "console.txt") << paintScriptInto(inConsole);
    std::ofstream(directory / "terminal.txt") << paintScriptInto(inTerminal);
    {
        GraphicsProgram paint(*server, PAINT,
                              {{"GWINDOW_EVENTS", (directory / "console.txt").string()}});
        ASSERT_TRUE(waitFor([&] { return fs::exists(inConsole / pictures[1]); }));
        EXPECT_EQ(quit(paint), 0);
    }
    ProcessResult result = runProcess(
        {PAINT}, withoutDisplay({{"GWINDOW_EVENTS", (directory / "terminal.txt").string()}}));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<QPoint> cursors = {{200, 100}, {300, 200}};
    for (const char* name : pictures) {
        QImage console((inConsole / name).c_str(), "PNG"),
            terminal((inTerminal / name).c_str(), "PNG");
        ASSERT_EQ(console.size(), QSize(500, 300)) << name;
        ASSERT_EQ(terminal.size(), QSize(500, 300)) << name;
        EXPECT_EQ(differingPixels(console, terminal, cursors), 0) << name;
    }
}

// With a window on the screen the program goes on waiting after the script:
// a real click still reaches it. The script's input line is typed into the
// console.
TEST_F(ScriptsWithWindows, WithAWindowTheProgramWaitsOnAfterTheScriptHasEnded) {
    fs::path log = directory / "events.log", transcript = directory / "transcript.txt";
    std::ofstream(directory / "script.txt") << "idle\ninput hello\nclick 10 10\n";
    GraphicsProgram events(*server, EVENTS_PROGRAM,
                           {{"EVENTS_ACTION", "log"},
                            {"EVENTS_LOG", log.string()},
                            {"CONSOLE_TRANSCRIPT", transcript.string()},
                            {"GWINDOW_EVENTS", (directory / "script.txt").string()}});
    std::string window = events.window("Events");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(waitFor([&] { return lineCount(log) == 3; })) << fileContents(log);
    server->xdotool({"mousemove", "--window", window, "60", "70", "click", "1"});
    ASSERT_TRUE(waitFor([&] {
        return fileContents(log).find("MOUSE_CLICKED(60, 70)") != std::string::npos;
    })) << fileContents(log);
    EXPECT_NE(fileContents(transcript).find("input \"hello\\n\""), std::string::npos)
        << fileContents(transcript);
}

// A grader's timeout in the console: the picture and the transcript are
// written as at Quit, and the program ends by the signal.
TEST_F(ScriptsWithWindows, AStopSignalInTheConsoleWritesTheSnapshotAndTheTranscript) {
    for (int signal : {SIGTERM, SIGHUP}) {
        fs::path transcript = directory / ("transcript-" + std::to_string(signal) + ".txt");
        GraphicsProgram endless(
            *server, EVENTS_PROGRAM,
            {{"EVENTS_ACTION", "endless"}, {"CONSOLE_TRANSCRIPT", transcript.string()}});
        ASSERT_FALSE(endless.window("Console Window").empty()) << signal;
        EXPECT_EQ(endless.stopWith(signal), signal);
        EXPECT_NE(fileContents(transcript).find("three\\n"), std::string::npos)
            << fileContents(transcript);
        EXPECT_NE(fileContents(transcript).find("completed 0"), std::string::npos) << signal;
        QImage picture = endless.snapshot();
        ASSERT_EQ(picture.size(), QSize(500, 300)) << signal;
        EXPECT_EQ(picture.pixel(20, 20) & 0xFFFFFF, 0x000000u) << signal;
    }
}

// In the console as in the terminal: idle ends when the program reads a
// line that is not there yet and when it has finished, so that the last
// input line is the RETURN that closes the console, and the events between
// are ignored, which is said once; a snapshot shows the clicks before it.
TEST_F(ScriptsWithWindows, IdleAndSnapshotInTheConsoleWaitAsInTheTerminal) {
    fs::path transcript = directory / "transcript.txt", dots = directory / "dots.png";
    std::ofstream(directory / "greet.txt")
        << "idle\nclick 5 5\nidle\ninput Ann\nidle\nclick 1 1\nkey a\ninput\n";
    {
        GraphicsProgram greet(*server, EVENTS_PROGRAM,
                              {{"EVENTS_ACTION", "greet"},
                               {"CONSOLE_TRANSCRIPT", transcript.string()},
                               {"GWINDOW_EVENTS", (directory / "greet.txt").string()}});
        EXPECT_EQ(greet.exitStatus(), 0) << greet.log();
        std::string said =
            "greet.txt, line 6: the program has ended; this line and the events "
            "after it are ignored\n";
        std::string log = greet.log();
        EXPECT_NE(log.find(said), std::string::npos) << log;
        EXPECT_EQ(log.find(said), log.rfind(said)) << "said once";
        EXPECT_NE(fileContents(transcript).find("Hello, Ann"), std::string::npos)
            << fileContents(transcript);
    }
    std::ofstream(directory / "dots.txt")
        << "idle\nclick 10 10\nclick 40 20\nclick 70 30\nsnapshot " << dots.string() << "\n";
    GraphicsProgram program(
        *server, EVENTS_PROGRAM,
        {{"EVENTS_ACTION", "dots"}, {"GWINDOW_EVENTS", (directory / "dots.txt").string()}});
    ASSERT_TRUE(waitFor([&] { return fs::exists(dots); }));
    EXPECT_EQ(program.stopWith(SIGTERM), SIGTERM);
    QImage picture(dots.c_str(), "PNG");
    ASSERT_EQ(picture.size(), QSize(500, 300));
    for (QPoint click : {QPoint(10, 10), QPoint(40, 20), QPoint(70, 30)}) {
        SCOPED_TRACE(testing::Message() << click.x() << "," << click.y());
        EXPECT_EQ(picture.pixel(click) & 0xFFFFFF, 0x000000u) << click.x();
    }
}

// Under script time the console gives the terminal's picture after frame
// N; and the picture of GWINDOW_SNAPSHOT is written when Main returns, with
// no RETURN to close the console.
TEST_F(ScriptsWithWindows, ScriptTimeAndTheEndSnapshotInTheConsole) {
    fs::path at50 = directory / "at50.png";
    std::ofstream(directory / "frames.txt")
        << "clock script\nwait 800\nsnapshot " << at50.string() << "\n";
    {
        GraphicsProgram frames(
            *server, EVENTS_PROGRAM,
            {{"EVENTS_ACTION", "frames"}, {"GWINDOW_EVENTS", (directory / "frames.txt").string()}});
        ASSERT_TRUE(waitFor([&] { return QImage(at50.c_str(), "PNG").size() == QSize(500, 300); }));
        EXPECT_EQ(frames.stopWith(SIGTERM), SIGTERM);
    }
    QImage picture(at50.c_str(), "PNG");
    EXPECT_EQ(picture.pixel(98, 100) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(picture.pixel(100, 100) & 0xFFFFFF, 0xFFFFFFu);
    GraphicsProgram square(*server, EVENTS_PROGRAM, {{"EVENTS_ACTION", "square"}});
    fs::path end = square.scratchFile("snapshot.png");
    ASSERT_TRUE(waitFor([&] { return QImage(end.c_str(), "PNG").size() == QSize(500, 300); }));
    QImage shown(end.c_str(), "PNG");
    EXPECT_EQ(shown.pixel(20, 20) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(square.stopWith(SIGTERM), SIGTERM);
}

// Two runs of one program with one script give the same transcript, byte
// for byte, however the console happened to read the program's output.
TEST_F(ScriptsWithWindows, TwoRunsOfOneScriptGiveTheSameTranscript) {
    std::ofstream(directory / "name.txt") << "idle\ninput Ann\nidle\ninput\n";
    std::string transcripts[2];
    for (int run = 0; run < 2; ++run) {
        fs::path transcript = directory / ("transcript-" + std::to_string(run) + ".txt");
        GraphicsProgram lines(*server, EVENTS_PROGRAM,
                              {{"EVENTS_ACTION", "lines"},
                               {"CONSOLE_TRANSCRIPT", transcript.string()},
                               {"GWINDOW_EVENTS", (directory / "name.txt").string()}});
        EXPECT_EQ(lines.exitStatus(), 0) << run;
        transcripts[run] = fileContents(transcript);
    }
    EXPECT_NE(transcripts[0].find("output \"Hello, Ann\\n\"\nerror \"done\\n\""), std::string::npos)
        << transcripts[0];
    EXPECT_EQ(transcripts[0], transcripts[1]);
}

}  // namespace
