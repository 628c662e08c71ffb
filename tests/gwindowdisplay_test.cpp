// Whole graphics programs in real windows on a virtual X display of their
// own: where the window shows, what it shows, and how it closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "graphicsprogram.h"
#include "wholeframe.h"
#include "xdisplay.h"

namespace {

class GraphicsWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new VirtualDisplay; }
    static void TearDownTestSuite() { delete server; }
    void SetUp() override { ASSERT_FALSE(server->name.empty()) << "Xvfb did not start"; }
    static inline VirtualDisplay* server = nullptr;
};

const int kContentTop = 60;

TEST_F(GraphicsWindow, ShowsAtItsPlaceWithThePictureAndThePainterAndTheConsoleBelow) {
    GraphicsProgram program(*server, SCENE);
    std::string window = program.window("Scene");
    ASSERT_FALSE(window.empty());
    auto frame = server->geometryOf(window);
    EXPECT_EQ(frame["X"], 0);
    EXPECT_EQ(frame["Y"], kContentTop);
    EXPECT_EQ(frame["WIDTH"], 500);
    EXPECT_EQ(frame["HEIGHT"], 300);

    Screenshot shot("");
    ASSERT_TRUE(waitFor([&] {
        shot = Screenshot::of(*server);
        return shot.at(0, kContentTop) == 0x595959 && shot.at(250, kContentTop + 280) == 0x00FF00;
    })) << "the scene and its painter's frame show";

    std::string console = program.window("Console Window");
    ASSERT_FALSE(console.empty());
    // 250 high, as wide as the window, its frame's bottom-up y being
    // (screen height - 48) - window height - 20 - 250.
    int consoleTop = 1024 - ((1024 - 48) - 300 - 20 - 250) - 250;
    ASSERT_TRUE(waitFor([&] {
        auto below = server->geometryOf(console);
        return below["X"] == 0 && below["Y"] == consoleTop && below["WIDTH"] == 500 &&
               below["HEIGHT"] == 250;
    })) << "the console moves below the window";

    server->xdotool({"windowfocus", "--sync", console, "key", "ctrl+q"});
    EXPECT_EQ(program.exitStatus(), 0);
    QImage picture = program.snapshot();
    ASSERT_EQ(picture.size(), QSize(500, 300));
    int differing = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 500; ++x) {
            uint32_t onScreen = shot.at(x, kContentTop + y);
            if (onScreen != (picture.pixel(x, y) & 0xFFFFFF) && differing++ < 5) {
                ADD_FAILURE() << "(" << x << ", " << y << ") shows " << std::hex << onScreen;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// On screens of several sizes the console is wholly on the screen, and
// clear of the picture wherever there is room for it: below the picture,
// else beside it; where there is none, at the screen's bottom. Under a
// window manager the console's whole frame is on the screen.
TEST(WindowPlacementOnScreens, TheConsoleIsWhollyOnTheScreenAndClearOfThePictureWhenItFits) {
    struct Row {
        int screenWidth, screenHeight;
        const char* window;
        bool clear;    // whether the console can be clear of the picture
        bool managed;  // under openbox
    };
    const Row rows[] = {{1280, 1024, "800x600", true, false},
                        {1366, 768, "800x600", true, false},
                        {1024, 768, "1000x650", false, false},
                        {1366, 768, "800x600", true, true},
                        {1024, 768, "1000x650", false, true}};
    for (const Row& row : rows) {
        std::string screen =
            std::to_string(row.screenWidth) + "x" + std::to_string(row.screenHeight);
        SCOPED_TRACE(screen + ", window " + row.window + (row.managed ? ", openbox" : ""));
        VirtualDisplay display(screen + "x24");
        EXPECT_FALSE(display.name.empty()) << "Xvfb did not start";
        if (row.managed) {
            ASSERT_TRUE(display.startWindowManager());
        }
        GraphicsProgram program(display, GWINDOW_PROGRAM,
                                {{"TEST_ACTION", "sized"}, {"TEST_SIZE", row.window}});
        std::string window = program.window("Sized");
        std::string console = program.window("Console Window");
        EXPECT_FALSE(window.empty() || console.empty()) << screen;
        auto picture = display.placeOf(window);
        EXPECT_EQ(picture["X"], 0) << screen;
        EXPECT_EQ(picture["Y"], kContentTop) << screen;
        std::map<std::string, int> c;
        auto placed = [&] {
            c = display.frameOf(console);
            bool onScreen = c["X"] >= 0 && c["Y"] >= 0 && c["X"] + c["WIDTH"] <= row.screenWidth &&
                            c["Y"] + c["HEIGHT"] <= row.screenHeight;
            bool clear = c["X"] >= picture["X"] + picture["WIDTH"] ||
                         c["Y"] >= picture["Y"] + picture["HEIGHT"];
            return onScreen && c["WIDTH"] >= 240 && clear == row.clear;
        };
        EXPECT_TRUE(waitFor(placed)) << "console's frame at " << c["X"] << ", " << c["Y"] << ", "
                                     << c["WIDTH"] << " x " << c["HEIGHT"];
    }
}

// One wide screen made two monitors of different sizes with xrandr, either
// of them primary: the graphics window goes at (0, 60) of the primary
// monitor, and the console wholly on that monitor, clear of the picture.
TEST(WindowPlacementOnScreens, BothWindowsAreOnThePrimaryOfTwoMonitors) {
    struct Row {
        const char* what;
        QRect primary, other;
    };
    const Row rows[] = {
        {"primary the larger, on the left", {0, 0, 1920, 1080}, {1920, 0, 1366, 768}},
        {"primary the smaller, on the right", {1920, 0, 1366, 768}, {0, 0, 1920, 1080}},
        {"primary the smaller, on the left", {0, 0, 1366, 768}, {1366, 0, 1920, 1080}},
    };
    // xrandr's monitor geometry: pixels and millimetres (here 96 dpi), and
    // the place on the screen.
    auto monitor = [](const QRect& r) {
        return std::to_string(r.width()) + "/" + std::to_string(r.width() * 254 / 960) + "x" +
               std::to_string(r.height()) + "/" + std::to_string(r.height() * 254 / 960) + "+" +
               std::to_string(r.x()) + "+" + std::to_string(r.y());
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VirtualDisplay display("3286x1080x24");
        EXPECT_FALSE(display.name.empty()) << "Xvfb did not start";
        // The screen's one output, "screen", goes with the primary, so that
        // it makes no third monitor of its own; the star makes it primary.
        display.run({"/usr/bin/xrandr", "--setmonitor", "*main", monitor(row.primary), "screen"});
        display.run({"/usr/bin/xrandr", "--setmonitor", "side", monitor(row.other), "none"});
        EXPECT_EQ(display.run({"/usr/bin/xrandr", "--listmonitors"}).rfind("Monitors: 2\n", 0), 0u)
            << row.what << ": " << display.run({"/usr/bin/xrandr", "--listmonitors"});
        GraphicsProgram program(display, GWINDOW_PROGRAM,
                                {{"TEST_ACTION", "sized"}, {"TEST_SIZE", "800x600"}});
        std::string window = program.window("Sized");
        std::string console = program.window("Console Window");
        EXPECT_FALSE(window.empty() || console.empty()) << row.what;
        auto rectOf = [&](const std::string& id) {
            auto g = display.geometryOf(id);
            return QRect(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]);
        };
        QRect picture = rectOf(window);
        EXPECT_EQ(picture.topLeft(), row.primary.topLeft() + QPoint(0, kContentTop)) << row.what;
        auto placed = [&] {
            QRect c = rectOf(console);
            return row.primary.contains(c) && !c.intersects(picture) && c.width() >= 240;
        };
        bool isPlaced = waitFor(placed);
        QRect c = rectOf(console);
        EXPECT_TRUE(isPlaced) << row.what << ": picture at " << picture.x() << ", " << picture.y()
                              << "; console at " << c.x() << ", " << c.y() << ", " << c.width()
                              << " x " << c.height();
    }
}

TEST_F(GraphicsWindow, ACloseRequestFromTheWindowSystemQuits) {
    GraphicsProgram program(*server, SCENE);
    std::string window = program.window("Scene");
    ASSERT_FALSE(window.empty());
    server->run({XCLOSE, window});
    EXPECT_EQ(program.exitStatus(), 0);
    EXPECT_EQ(program.snapshot().size(), QSize(500, 300)) << "the picture is kept at the end";
}

// The text example in its window: the screen shows the title and the lines
// of text.
TEST_F(GraphicsWindow, ShowsText) {
    GraphicsProgram program(*server, TEXT_EXAMPLE);
    std::string window = program.window("Text");
    ASSERT_FALSE(window.empty());
    Screenshot shot("");
    auto title = [](int r, int g, int b) { return r == 0x80 && g == 0x30 && b == 0; };
    auto black = [](int r, int g, int b) { return r == 0 && g == 0 && b == 0; };
    ASSERT_TRUE(waitFor([&] {
        shot = Screenshot::of(*server);
        return shot.count(20, kContentTop + 20, 280, 40, title) > 300;
    })) << "the title shows";
    EXPECT_GT(shot.count(20, kContentTop + 80, 280, 110, black), 300) << "the lines show";
    EXPECT_EQ(shot.at(327, kContentTop + 96), 0xFFF8E0u) << "the badge's transparent corner";

    std::string console = program.window("Console Window");
    ASSERT_FALSE(console.empty());
    server->xdotool({"windowfocus", "--sync", console, "key", "ctrl+q"});
    EXPECT_EQ(program.exitStatus(), 0);
}

// The console's record of one run, in a scratch file removed at the end.
struct TranscriptFile {
    const std::string path = testing::TempDir() + "transcript-" + std::to_string(getpid());
    ~TranscriptFile() { std::remove(path.c_str()); }
    std::string text() const {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
};

// exitGraphics ends the program in its console too, on Main's thread and on
// another: what it printed before is in the transcript, nothing after it
// runs, no finish line shows, and the picture is kept.
TEST_F(GraphicsWindow, ExitGraphicsEndsTheProgramThereAndKeepsThePicture) {
    for (const char* action : {"exit", "exitthread"}) {
        TranscriptFile record;
        GraphicsProgram program(*server, GWINDOW_PROGRAM,
                                {{"TEST_ACTION", action}, {"CONSOLE_TRANSCRIPT", record.path}});
        ASSERT_EQ(program.exitStatus(), 0) << action;
        std::string transcript = record.text();
        EXPECT_NE(transcript.find("output \"exiting\""), std::string::npos) << transcript;
        EXPECT_EQ(transcript.find("still running"), std::string::npos) << transcript;
        EXPECT_EQ(transcript.find("Program finished"), std::string::npos) << transcript;
        QImage picture = program.snapshot();
        ASSERT_FALSE(picture.isNull()) << action;
        EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, 0xFF0000u) << action;
    }
}

// A painter runs inside the flush, which the window waits for: its repaint
// asks for nothing (else each paint would ask for the next), and its pause
// fails, which reports and removes it (else the window would stand still).
// One request of the program gives one paint either way.
TEST_F(GraphicsWindow, APainterNeitherRepaintsNorPauses) {
    struct Row {
        const char* action;
        bool fails;
    } rows[] = {{"painterrepaints", false}, {"painterpauses", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        TranscriptFile record;
        GraphicsProgram program(*server, GWINDOW_PROGRAM,
                                {{"TEST_ACTION", row.action}, {"CONSOLE_TRANSCRIPT", record.path}});
        EXPECT_EQ(program.exitStatus(), 0) << row.action;
        std::string transcript = record.text();
        EXPECT_NE(transcript.find("output \"paints 1\\n\""), std::string::npos) << transcript;
        bool failed = transcript.find("error \"Error: Cannot call pause() inside a painter\\n\"") !=
                      std::string::npos;
        EXPECT_EQ(failed, row.fails) << transcript;
    }
}

// A window made at file scope, before main() runs, shows when the console
// does, with what was drawn into it then; the program runs to its end.
TEST_F(GraphicsWindow, AWindowMadeBeforeMainShowsWithTheConsole) {
    GraphicsProgram program(*server, FILE_SCOPE_PROGRAM);
    ASSERT_FALSE(program.window("Made early").empty());
    EXPECT_TRUE(
        waitFor([&] { return Screenshot::of(*server).at(5, kContentTop + 5) == 0xFF0000; }));
    std::string console = program.window("Console Window");
    ASSERT_FALSE(console.empty());
    server->xdotool({"windowfocus", "--sync", console, "key", "ctrl+q"});
    EXPECT_EQ(program.exitStatus(), 0);
    QImage picture = program.snapshot();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.pixel(25, 5) & 0xFFFFFF, 0x0000FFu) << "what Main drew";
}

// With a main() of the program's own, nothing runs ahead of a window at file
// scope, which then has made its application off the screen: the program
// runs in the terminal, saying why, instead of in a console nobody sees.
TEST_F(GraphicsWindow, AWindowMadeBeforeItsOwnMainRunsTheProgramInTheTerminal) {
    GraphicsProgram program(*server, FILE_SCOPE_OWN_MAIN_PROGRAM);
    ASSERT_EQ(program.exitStatus(), 0) << program.log();
    EXPECT_EQ(program.log(),
              "The program runs in the terminal: no console window (a graphics window was made "
              "before main() started the console).\n"
              "Made early, Default-10\n");
    QImage picture = program.snapshot();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.pixel(25, 5) & 0xFFFFFF, 0x0000FFu);
}

// Reading standard input shows what was drawn so far, with no repaint asked.
TEST_F(GraphicsWindow, ReadingStandardInputShowsThePicture) {
    GraphicsProgram program(*server, GWINDOW_PROGRAM, {{"TEST_ACTION", "read"}});
    ASSERT_FALSE(program.window("Reading").empty());
    EXPECT_TRUE(
        waitFor([&] { return Screenshot::of(*server).at(50, kContentTop + 50) == 0xFF0000; }));
}

// The window system refuses a title of 17 MB and ends the program with it:
// the window shows a title cut short, and the program keeps the whole.
TEST_F(GraphicsWindow, AVeryLongTitleIsShownCutAndKeptWhole) {
    GraphicsProgram program(*server, GWINDOW_PROGRAM, {{"TEST_ACTION", "longtitle"}});
    ASSERT_TRUE(waitFor([&] { return !program.window("Kept whole").empty(); }));
    std::string console = program.window("Console Window");
    ASSERT_FALSE(console.empty());
    server->xdotool({"windowfocus", "--sync", console, "key", "ctrl+q"});
    EXPECT_EQ(program.exitStatus(), 0);
}

// A program that draws frames as fast as it can, with a repaint() after
// each: every picture the window shows, read from the window and from the
// screen, is one whole frame.
TEST_F(GraphicsWindow, EveryPictureShownIsOneWholeFrame) {
    GraphicsProgram program(*server, GWINDOW_PROGRAM, {{"TEST_ACTION", "frames"}});
    ASSERT_FALSE(program.window("Frames").empty());
    int wholeOnScreen = 0;
    for (int shot = 0; shot < 20; ++shot) {
        Screenshot screen = Screenshot::of(*server);
        auto at = [&](int x, int y) { return screen.at(x, kContentTop + y); };
        wholeframe::Seen seen = wholeframe::classify(at);
        EXPECT_TRUE(seen != wholeframe::Seen::Torn) << "screenshot " << shot << " is torn";
        wholeOnScreen += seen == wholeframe::Seen::Whole;
    }
    EXPECT_GT(wholeOnScreen, 0);
    std::ofstream(program.scratchFile("frames-stop"));
    EXPECT_EQ(program.exitStatus(), 0);
    std::ifstream result(program.scratchFile("frames-result"));
    std::string blank, whole, torn;
    int blanks = 0, wholes = 0, torns = -1;
    result >> blank >> blanks >> whole >> wholes >> torn >> torns;
    EXPECT_EQ(torns, 0) << "pictures read from the window: " << wholes << " whole";
    EXPECT_GT(wholes, 0);
}

// A program that draws and ends, normally or with an error, without asking
// for a repaint: its picture is on the screen above the console's last line.
TEST_F(GraphicsWindow, ThePictureShowsWhenTheProgramEnds) {
    for (const char* action : {"return", "fail"}) {
        GraphicsProgram program(*server, GWINDOW_PROGRAM, {{"TEST_ACTION", action}});
        ASSERT_FALSE(program.window("Ending").empty()) << action;
        EXPECT_TRUE(waitFor([&] {
            return Screenshot::of(*server).at(50, kContentTop + 50) == 0x0000FF;
        })) << action;
    }
}

}  // namespace
