// Mouse and key events from a real pointer and keyboard: programs in their
// windows on a virtual X display, driven with xdotool. The events program
// writes every mouse (or key) event it reads to a log; the paint example is
// drawn on and its picture looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graphicsprogram.h"
#include "scoped.h"
#include "xdisplay.h"

namespace {

namespace fs = std::filesystem;

const int kContentTop = 60;

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line)) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// xdotool's arguments for a move to (x, y) in window, then action.
std::vector<std::string> pointerAt(const std::string& window, int x, int y,
                                   const std::vector<std::string>& action) {
    std::vector<std::string> args = {"mousemove", "--window", window, std::to_string(x),
                                     std::to_string(y)};
    args.insert(args.end(), action.begin(), action.end());
    return args;
}

class WindowInput : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new VirtualDisplay; }
    static void TearDownTestSuite() { delete server; }
    void SetUp() override { ASSERT_FALSE(server->name.empty()) << "Xvfb did not start"; }
    static inline VirtualDisplay* server = nullptr;
};

// The events program with its log, and pointer and key actions on its
// window. It logs mouse events, or key events for the action "keys".
class EventsProgram {
public:
    explicit EventsProgram(const VirtualDisplay& display, const std::string& action = "log")
        : display(display),
          log(fs::temp_directory_path() / ("events-" + std::to_string(getpid()) + ".log")),
          program(display, EVENTS_PROGRAM,
                  {{"EVENTS_ACTION", action}, {"EVENTS_LOG", log.string()}}),
          window(program.window("Events")) {}
    ~EventsProgram() { fs::remove(log); }

    // Runs xdotool on the window's pointer position (x, y) with the action
    // that follows (none: a move there), then waits until the log has
    // grown by `lines` lines. The X server keeps the order of the actions,
    // so one that logs nothing needs no wait.
    void at(int x, int y, const std::vector<std::string>& action, size_t lines) {
        size_t before = linesOf(log).size();
        display.xdotool(pointerAt(window, x, y, action));
        waitFor([&] { return linesOf(log).size() >= before + lines; });
    }
    // Gives the window the keyboard and runs xdotool's key commands on it,
    // then waits until the log has grown by `lines` lines.
    void keys(const std::vector<std::string>& commands, size_t lines) {
        size_t before = linesOf(log).size();
        std::vector<std::string> args = {"windowfocus", "--sync", window};
        args.insert(args.end(), commands.begin(), commands.end());
        display.xdotool(args);
        waitFor([&] { return linesOf(log).size() >= before + lines; });
    }
    // The lines of the log from the given one on.
    std::vector<std::string> since(size_t first) const {
        std::vector<std::string> lines = linesOf(log);
        return std::vector<std::string>(lines.begin() + long(std::min(first, lines.size())),
                                        lines.end());
    }
    size_t logged() const { return linesOf(log).size(); }

    const VirtualDisplay& display;
    fs::path log;
    GraphicsProgram program;
    std::string window;
};

struct PointerStep {
    int x, y;
    std::vector<std::string> action;  // after the move to (x, y); none: only the move
    size_t lines;                     // what it logs
};

// Each row starts with the pointer moved to its first step's place; what
// the steps after it log must be exactly the expected text. The window is
// 500 pixels wide: x 520 lies outside its content.
TEST_F(WindowInput, ClicksMovesAndDragsGiveTheirEventsAtTheContentsCoordinates) {
    struct Row {
        const char* what;
        std::vector<PointerStep> steps;
        const char* expected;
    };
    const Row rows[] = {
        {"click",
         {{40, 50, {}, 1}, {40, 50, {"click", "1"}, 3}},
         "GMouseEvent:MOUSE_PRESSED(40, 50) current\n"
         "GMouseEvent:MOUSE_RELEASED(40, 50) current\n"
         "GMouseEvent:MOUSE_CLICKED(40, 50) current\n"},
        {"move, then drag",
         {{100, 100, {}, 1},
          {200, 150, {}, 1},
          {200, 150, {"mousedown", "1"}, 1},
          {210, 155, {}, 1},
          {230, 170, {}, 1},
          {230, 170, {"mouseup", "1"}, 1},
          {5, 5, {}, 1}},
         "GMouseEvent:MOUSE_MOVED(200, 150) current\n"
         "GMouseEvent:MOUSE_PRESSED(200, 150) current\n"
         "GMouseEvent:MOUSE_DRAGGED(210, 155) current\n"
         "GMouseEvent:MOUSE_DRAGGED(230, 170) current\n"
         "GMouseEvent:MOUSE_RELEASED(230, 170) current\n"
         "GMouseEvent:MOUSE_MOVED(5, 5) current\n"},
        {"drag and release outside",
         {{480, 100, {}, 1},
          {480, 100, {"mousedown", "1"}, 1},
          {520, 100, {}, 0},
          {520, 100, {"mouseup", "1"}, 0},
          {470, 100, {}, 1}},
         "GMouseEvent:MOUSE_PRESSED(480, 100) current\n"
         "GMouseEvent:MOUSE_MOVED(470, 100) current\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EventsProgram events(*server);
        EXPECT_FALSE(events.window.empty()) << row.what;
        const PointerStep& first = row.steps.front();
        events.at(first.x, first.y, first.action, first.lines);
        size_t start = events.logged();
        for (size_t i = 1; i < row.steps.size(); ++i) {
            const PointerStep& step = row.steps[i];
            events.at(step.x, step.y, step.action, step.lines);
        }
        EXPECT_EQ(joined(events.since(start)), row.expected) << row.what;
    }
}

// Each row's key commands, typed into the window, must log exactly its text:
// a press (and the character it types), then the release, with the code of
// the press even when Shift goes up first; modifiers alone log nothing.
TEST_F(WindowInput, KeysTypedIntoTheWindowGiveTheirPressTypedCharacterAndRelease) {
    struct Row {
        std::vector<std::string> commands;
        const char* expected;
    };
    const Row rows[] = {
        {{"key", "a"}, "KEY_PRESSED 97\nKEY_TYPED 97\nKEY_RELEASED 97\n"},
        {{"keydown", "shift", "keydown", "b", "keyup", "shift", "keyup", "b"},
         "KEY_PRESSED 66\nKEY_TYPED 66\nKEY_RELEASED 66\n"},
        {{"key", "space", "eacute"},
         "KEY_PRESSED 32\nKEY_TYPED 32\nKEY_RELEASED 32\n"
         "KEY_PRESSED 233\nKEY_TYPED 233\nKEY_RELEASED 233\n"},
    };
    EventsProgram events(*server, "keys");
    ASSERT_FALSE(events.window.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.commands));
        size_t start = events.logged();
        std::string expected = row.expected;
        events.keys(row.commands, size_t(std::count(expected.begin(), expected.end(), '\n')));
        std::string logged = joined(events.since(start));
        std::string current;
        for (size_t at = 0; (at = logged.find(" current\n", at)) != std::string::npos;) {
            logged.replace(at, 9, "\n");
        }
        EXPECT_EQ(logged, expected) << row.commands[1];
    }
}

// Every special key of the table, typed on the keyboard in one run, gives
// its code and types nothing; Ctrl+a gives the control character 1 and
// types nothing either; Shift+z types the capital. The records must be each
// row's in the rows' order, the first row that differs named.
TEST_F(WindowInput, EachSpecialKeyGivesItsCodeAndControlAndShiftLettersTheirCharacters) {
    struct Row {
        const char* key;  // xdotool's name for it
        int code;
        bool typed = false;  // whether a KEY_TYPED follows the press
    };
    // Help goes by its keysym's number: by its name xdotool would take it for
    // its command "help" and end the list of keys there.
    const Row rows[] = {
        {"Escape", 256},  {"BackSpace", 257}, {"Tab", 258},
        {"Return", 259},  {"Clear", 260},     {"KP_Enter", 261},
        {"Up", 262},      {"Down", 263},      {"Left", 264},
        {"Right", 265},   {"0xff6a", 266},    {"Home", 267},
        {"Page_Up", 268}, {"Page_Down", 269}, {"Delete", 270},
        {"End", 271},     {"F1", 272},        {"F2", 273},
        {"F3", 274},      {"F4", 275},        {"F5", 276},
        {"F6", 277},      {"F7", 278},        {"F8", 279},
        {"F9", 280},      {"F10", 281},       {"F11", 282},
        {"F12", 283},     {"F13", 284},       {"F14", 285},
        {"F15", 286},     {"ctrl+a", 1},      {"shift+z", 'Z', true},
    };
    // Xvfb's keymap has no Clear and no F13 to F15. xdotool would bind a
    // missing keysym to a spare keycode for the one stroke and unbind it
    // straight after, while the program looks the new keymap up only when it
    // gets to the change, maybe after the unbinding; so the four are bound to
    // unused keycodes before the program starts, and stay bound.
    server->run({"/usr/bin/xmodmap", "-e", "keycode 93 = Clear", "-e", "keycode 97 = F13", "-e",
                 "keycode 103 = F14", "-e", "keycode 120 = F15"});
    EventsProgram events(*server, "keys");
    ASSERT_FALSE(events.window.empty());
    std::vector<std::string> commands = {"key"};
    std::vector<std::vector<std::string>> expected;
    std::vector<std::string> all;
    for (const Row& row : rows) {
        commands.push_back(row.key);
        std::string code = " " + std::to_string(row.code) + " current";
        std::vector<std::string> records = {"KEY_PRESSED" + code};
        if (row.typed) records.push_back("KEY_TYPED" + code);
        records.push_back("KEY_RELEASED" + code);
        all.insert(all.end(), records.begin(), records.end());
        expected.push_back(records);
    }
    events.keys(commands, all.size());
    std::vector<std::string> logged = events.since(0);
    std::string differing = "none, but more records follow";
    for (size_t i = 0, at = 0; i < expected.size(); at += expected[i++].size()) {
        auto from = logged.begin() + long(std::min(at, logged.size()));
        auto to = logged.begin() + long(std::min(at + expected[i].size(), logged.size()));
        if (std::vector<std::string>(from, to) != expected[i]) {
            differing = rows[i].key;
            break;
        }
    }
    EXPECT_EQ(joined(logged), joined(all)) << "the first row that differs: " << differing;
}

// A key held down repeats its press and typed character, and is released once.
TEST_F(WindowInput, AHeldKeyRepeatsItsPressUntilItIsLetGo) {
    EventsProgram events(*server, "keys");
    ASSERT_FALSE(events.window.empty());
    events.keys({"keydown", "x"}, 6);  // the first press and two repeats, each typed
    events.keys({"keyup", "x"}, 1);
    std::vector<std::string> lines = events.since(0);
    ASSERT_GE(lines.size(), 7u) << joined(lines);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i], i % 2 == 0 ? "KEY_PRESSED 120 current" : "KEY_TYPED 120 current") << i;
    }
    EXPECT_EQ(lines.size() % 2, 1u);
    EXPECT_EQ(lines.back(), "KEY_RELEASED 120 current");
}

// The mouse reader's log holds the click and nothing of the keys before it.
TEST_F(WindowInput, AProgramThatReadsTheMouseIgnoresKeys) {
    EventsProgram events(*server);
    ASSERT_FALSE(events.window.empty());
    events.at(40, 50, {}, 1);
    size_t start = events.logged();
    events.keys({"key", "a", "Up", "Return"}, 0);
    events.at(40, 50, {"click", "1"}, 3);
    EXPECT_EQ(joined(events.since(start)),
              "GMouseEvent:MOUSE_PRESSED(40, 50) current\n"
              "GMouseEvent:MOUSE_RELEASED(40, 50) current\n"
              "GMouseEvent:MOUSE_CLICKED(40, 50) current\n");
}

// With the console holding the keyboard (y goes there), a click in the
// picture gives it to the graphics window: the keys typed next are the
// window's.
TEST_F(WindowInput, AClickInThePictureGivesItTheKeyboard) {
    EventsProgram events(*server, "keys");
    ASSERT_FALSE(events.window.empty());
    std::string console = events.program.window("Console Window");
    ASSERT_FALSE(console.empty());
    server->xdotool({"windowfocus", "--sync", console, "key", "y"});
    server->xdotool(pointerAt(events.window, 30, 30, {"click", "1"}));
    server->xdotool({"key", "z"});
    ASSERT_TRUE(waitFor([&] { return events.logged() >= 3; }));
    EXPECT_EQ(joined(events.since(0)),
              "KEY_PRESSED 122 current\nKEY_TYPED 122 current\nKEY_RELEASED 122 current\n");
}

// The console, minimised as a window manager does it, comes back at the
// program's next read and takes the keyboard from the graphics window, where the
// click was: the name typed next reaches the program.
TEST_F(WindowInput, AMinimisedConsoleComesBackAtTheNextReadAndTakesTheKeyboard) {
    TemporaryFolder scratch("greet");
    fs::path transcript = scratch / "transcript.txt";
    GraphicsProgram greet(
        *server, EVENTS_PROGRAM,
        {{"EVENTS_ACTION", "greet"}, {"CONSOLE_TRANSCRIPT", transcript.string()}});
    std::string window = greet.window("Events");
    std::string console = greet.window("Console Window");
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(console.empty());
    server->run({XICONIFY, console});
    server->xdotool({"windowfocus", "--sync", window});
    server->xdotool(pointerAt(window, 30, 30, {"click", "1"}));
    ASSERT_TRUE(waitFor([&] { return server->xdotool({"getwindowfocus"}) == console + "\n"; }))
        << "the console has the keyboard again";
    server->xdotool({"type", "Ann"});
    server->xdotool({"key", "Return"});
    auto greeted = [&] {
        std::ifstream file(transcript);
        std::stringstream content;
        content << file.rdbuf();
        return content.str().find("Hello, Ann") != std::string::npos;
    };
    EXPECT_TRUE(waitFor(greeted));
}

// The events program run with `action` on a display of its own, its windows
// managed by openbox or by no window manager, with its log and the ids of
// its graphics window ("Events") and its console.
class KeyboardScene {
public:
    KeyboardScene(bool managed, const std::string& action)
        : log(fs::temp_directory_path() / ("play-" + std::to_string(getpid()) + ".log")) {
        if (display.name.empty()) return;
        if (managed && !display.startWindowManager()) return;
        program.emplace(display, EVENTS_PROGRAM,
                        std::map<std::string, std::string>{{"EVENTS_ACTION", action},
                                                           {"EVENTS_LOG", log.string()}});
        window = program->window("Events");
        console = program->window("Console Window");
    }
    ~KeyboardScene() {
        program.reset();
        for (const char* suffix : {"", ".gate"}) fs::remove(log.string() + suffix);
    }
    KeyboardScene(const KeyboardScene&) = delete;
    KeyboardScene& operator=(const KeyboardScene&) = delete;

    // True when both windows show.
    bool ready() const { return !window.empty() && !console.empty(); }
    // True once the window of that id has the keyboard.
    bool focusReaches(const std::string& id) const {
        return waitFor([&] { return display.xdotool({"getwindowfocus"}) == id + "\n"; });
    }
    // Keys to whichever window has the keyboard, never aimed at one.
    void keys(std::vector<std::string> args) const { display.xdotool(std::move(args)); }
    // True once the log has that many lines.
    bool logReaches(size_t lines) const {
        return waitFor([&] { return linesOf(log).size() >= lines; });
    }
    std::string logText() const { return joined(linesOf(log)); }

    VirtualDisplay display;
    fs::path log;
    std::optional<GraphicsProgram> program;
    std::string window;
    std::string console;
};

// A game that printed a line first: its window has the keyboard from the
// start, the console takes it while the program reads a line, and the
// window has it back once the program waits for its keys again. With a
// window manager and without one.
TEST(KeyboardFocus, TheGraphicsWindowKeepsTheKeysUntilTheProgramReads) {
    for (bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "openbox" : "no window manager");
        KeyboardScene game(managed, "play");
        ASSERT_TRUE(game.ready());
        ASSERT_TRUE(game.focusReaches(game.window));
        game.keys({"key", "a", "b"});
        ASSERT_TRUE(game.focusReaches(game.console)) << "the program reads";
        game.keys({"type", "Ann"});
        game.keys({"key", "Return"});
        ASSERT_TRUE(game.focusReaches(game.window)) << "after the read";
        game.keys({"key", "c", "d"});
        ASSERT_TRUE(game.logReaches(5)) << game.logText();
        EXPECT_EQ(game.logText(), "typed a\ntyped b\nname Ann\ntyped c\ntyped d\n");
    }
}

// After a read the console keeps the keyboard while the program goes on
// without turning to its window: two lines typed in one burst while it is
// busy between two reads reach the two reads that follow, back to back; the
// graphics window has the keyboard again once the program waits for a key,
// or polls for one.
TEST(KeyboardFocus, LinesTypedBetweenTwoReadsReachTheReadsThatFollow) {
    for (bool managed : {false, true}) {
        for (const char* action : {"readahead", "readaheadpoll"}) {
            SCOPED_TRACE(std::string(managed ? "openbox, " : "no window manager, ") + action);
            KeyboardScene reader(managed, action);
            ASSERT_TRUE(reader.ready());
            ASSERT_TRUE(reader.focusReaches(reader.console)) << "the program reads";
            reader.keys({"type", "zero"});
            reader.keys({"key", "Return"});
            ASSERT_TRUE(reader.logReaches(2)) << reader.logText();
            for (const char* line : {"one", "two"}) {
                reader.keys({"type", line});
                reader.keys({"key", "Return"});
            }
            std::ofstream(reader.log.string() + ".gate").close();
            ASSERT_TRUE(reader.logReaches(4)) << reader.logText();
            ASSERT_TRUE(reader.focusReaches(reader.window)) << "the program waits for a key";
            reader.keys({"key", "x"});
            ASSERT_TRUE(reader.logReaches(5)) << reader.logText();
            EXPECT_EQ(reader.logText(), "line zero\nbusy\nline one\nline two\ntyped x\n");
        }
    }
}

// Ctrl+Q quits from the graphics window as from the console.
TEST_F(WindowInput, CtrlQInTheGraphicsWindowQuits) {
    EventsProgram events(*server, "keys");
    ASSERT_FALSE(events.window.empty());
    server->xdotool({"windowfocus", "--sync", events.window, "key", "ctrl+q"});
    EXPECT_EQ(events.program.exitStatus(), 0);
    EXPECT_EQ(events.logged(), 0u) << joined(events.since(0));
}

// The snake sets off to the right; Left would turn it straight back and is
// ignored, Down turns it, so that it runs into the bottom edge. RETURN in
// its window then closes the program, and the picture at the end has the
// snake's head on the bottom row and nothing on the right column.
TEST_F(WindowInput, TheSnakeExampleTurnsWithTheArrowKeys) {
    fs::path transcript =
        fs::temp_directory_path() / ("snake-" + std::to_string(getpid()) + ".txt");
    GraphicsProgram game(*server, SNAKE, {{"CONSOLE_TRANSCRIPT", transcript.string()}});
    std::string window = game.window("Snake");
    ASSERT_FALSE(window.empty());
    server->xdotool({"windowfocus", "--sync", window, "key", "Left", "Down"});
    auto transcriptHolds = [&](const std::string& text) {
        std::ifstream file(transcript);
        std::stringstream content;
        content << file.rdbuf();
        return content.str().find(text) != std::string::npos;
    };
    ASSERT_TRUE(waitFor([&] { return transcriptHolds("Game over: the snake hit the wall."); }));
    server->xdotool({"windowfocus", "--sync", window, "key", "Return"});
    EXPECT_EQ(game.exitStatus(), 0) << "RETURN after the end, in the graphics window";
    fs::remove(transcript);
    QImage picture = game.snapshot();
    ASSERT_EQ(picture.size(), QSize(600, 400));
    auto snakeSquares = [&](int column0, int row0, int dColumn, int dRow, int count) {
        int found = 0;
        for (int i = 0; i < count; ++i) {
            int x = (column0 + i * dColumn) * 20 + 10, y = (row0 + i * dRow) * 20 + 10;
            if ((picture.pixel(x, y) & 0xFFFFFF) == 0x595959) ++found;
        }
        return found;
    };
    EXPECT_EQ(snakeSquares(0, 19, 1, 0, 30), 1) << "the head on the bottom row";
    EXPECT_EQ(snakeSquares(29, 0, 0, 1, 20), 0) << "nothing on the right column";
}

// Drag to draw in black, click to change to red, drag again; the picture at
// the end holds both strokes and the red swatch.
TEST_F(WindowInput, ThePaintExampleDrawsWhereItIsDraggedAndClicksChangeItsColour) {
    GraphicsProgram paint(*server, PAINT);
    std::string window = paint.window("Paint");
    ASSERT_FALSE(window.empty());
    auto pointer = [&](int x, int y, const std::vector<std::string>& action) {
        server->xdotool(pointerAt(window, x, y, action));
    };
    auto shows = [&](int x, int y, uint32_t rgb) {
        return waitFor([&] { return Screenshot::of(*server).at(x, kContentTop + y) == rgb; });
    };
    pointer(100, 100, {"mousedown", "1"});
    pointer(150, 100, {});
    pointer(200, 100, {"mouseup", "1"});
    ASSERT_TRUE(shows(150, 100, 0x000000)) << "the black stroke";
    pointer(300, 200, {"click", "1"});
    ASSERT_TRUE(shows(10, 10, 0xFF0000)) << "the swatch turns red";
    pointer(300, 200, {"mousedown", "1"});
    pointer(300, 250, {"mouseup", "1"});
    ASSERT_TRUE(shows(300, 225, 0xFF0000)) << "the red stroke";

    std::string console = paint.window("Console Window");
    ASSERT_FALSE(console.empty());
    server->xdotool({"windowfocus", "--sync", console, "key", "ctrl+q"});
    EXPECT_EQ(paint.exitStatus(), 0);
    QImage picture = paint.snapshot();
    ASSERT_EQ(picture.size(), QSize(500, 300));
    EXPECT_EQ(picture.pixel(120, 100) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(picture.pixel(300, 240) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.pixel(150, 150) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
