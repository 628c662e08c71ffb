// The event script: its lines against the events a program reads, its
// parser's messages, the idle line, the waits that no input can end, and
// the record of a person's input in the script's grammar.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "catchable.h"
#include "gevents.h"
#include "gwindow.h"
#include "private/geventscriptpriv.h"
#include "private/geventspriv.h"
#include "private/gkeyspriv.h"
#include "records.h"
#include "scoped.h"
#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

// The events in the queue, which it empties, one line each: the text of a
// mouse event, the type and code of a key event.
std::string drainQueue() {
    static const char* const keyTypes[] = {"KEY_PRESSED", "KEY_RELEASED", "KEY_TYPED"};
    std::string texts;
    GEvent e;
    while (getNextEvent(e)) {
        GKeyEvent key(e);
        texts +=
            key ? std::string(keyTypes[key.getEventType()]) + " " + std::to_string(key.getKey())
                : e.toString();
        texts += "\n";
    }
    return texts;
}

// Mouse lines go through the window's mouse handler, here with a content of
// 500 x 300 pixels.
ScriptActions mouseActions() {
    ScriptActions actions;
    actions.mouse = [](int kind, int x, int y) {
        MouseEventHandler(kind, x, y, x >= 0 && y >= 0 && x < 500 && y < 300);
    };
    return actions;
}

// The commands of a checked script, read back from its text.
std::vector<ScriptLine> linesOf(const EventScript& script) {
    std::vector<ScriptLine> lines;
    ScriptReader reader = script.lines();
    for (ScriptLine line; reader.next(line);) lines.push_back(line);
    EXPECT_EQ(reader.failure(), "");
    return lines;
}

// Starts each case with an empty queue and a last mouse event that makes
// no click.
class EventScriptTest : public CatchableErrors {
protected:
    void SetUp() override {
        CatchableErrors::SetUp();
        MouseEventHandler(MOUSE_MOVED, 0, 0, true);
        drainQueue();
    }
    std::string eventsOf(const std::string& script) {
        runEventScript(parseEventScript(script, "test.txt"), mouseActions());
        return drainQueue();
    }
};

TEST_F(EventScriptTest, MouseLinesGiveTheEventsOfAPersonWithTheClickRule) {
    struct Row {
        const char* script;
        const char* events;
    };
    const Row rows[] = {
        {"click 40 50\n",
         "GMouseEvent:MOUSE_PRESSED(40, 50)\nGMouseEvent:MOUSE_RELEASED(40, 50)\n"
         "GMouseEvent:MOUSE_CLICKED(40, 50)\n"},
        {"press 10 10\nrelease 11 9\n",
         "GMouseEvent:MOUSE_PRESSED(10, 10)\nGMouseEvent:MOUSE_RELEASED(11, 9)\n"
         "GMouseEvent:MOUSE_CLICKED(11, 9)\n"},
        {"press 10 10\nrelease 12 10\n",
         "GMouseEvent:MOUSE_PRESSED(10, 10)\nGMouseEvent:MOUSE_RELEASED(12, 10)\n"},
        {"press 10 10\nmove 10 11\nrelease 10 11\n",
         "GMouseEvent:MOUSE_PRESSED(10, 10)\nGMouseEvent:MOUSE_DRAGGED(10, 11)\n"
         "GMouseEvent:MOUSE_RELEASED(10, 11)\n"},
        {"press 10 10\nwait 600\nrelease 10 10\n",
         "GMouseEvent:MOUSE_PRESSED(10, 10)\nGMouseEvent:MOUSE_RELEASED(10, 10)\n"},
        {"move 5 6\nmove 499 299\n",
         "GMouseEvent:MOUSE_MOVED(5, 6)\nGMouseEvent:MOUSE_MOVED(499, 299)\n"},
        {"drag 10 20 40 50 3\nmove 1 1\n",
         "GMouseEvent:MOUSE_PRESSED(10, 20)\nGMouseEvent:MOUSE_DRAGGED(20, 30)\n"
         "GMouseEvent:MOUSE_DRAGGED(30, 40)\nGMouseEvent:MOUSE_DRAGGED(40, 50)\n"
         "GMouseEvent:MOUSE_RELEASED(40, 50)\nGMouseEvent:MOUSE_MOVED(1, 1)\n"},
        {"move 500 10\nmove -1 10\nclick 10 300\n", ""},
        {"press 480 100\nmove 520 100\nrelease 520 100\nmove 470 100\n",
         "GMouseEvent:MOUSE_PRESSED(480, 100)\nGMouseEvent:MOUSE_MOVED(470, 100)\n"},
        {"  # a comment\n\n\tclick 1 2   \r\n",
         "GMouseEvent:MOUSE_PRESSED(1, 2)\nGMouseEvent:MOUSE_RELEASED(1, 2)\n"
         "GMouseEvent:MOUSE_CLICKED(1, 2)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        SetUp();
        EXPECT_EQ(eventsOf(row.script), row.events) << row.script;
    }
}

TEST_F(EventScriptTest, KeyLinesGiveTheRecordsOfTheWindowsKeyboard) {
    struct Row {
        const char* script;
        const char* events;
    };
    const Row rows[] = {
        {"key a\n", "KEY_PRESSED 97\nKEY_TYPED 97\nKEY_RELEASED 97\n"},
        {"key A\nkey 7\n",
         "KEY_PRESSED 65\nKEY_TYPED 65\nKEY_RELEASED 65\n"
         "KEY_PRESSED 55\nKEY_TYPED 55\nKEY_RELEASED 55\n"},
        {"key space\n", "KEY_PRESSED 32\nKEY_TYPED 32\nKEY_RELEASED 32\n"},
        {"key Escape\nkey return\nkey Enter\n",
         "KEY_PRESSED 256\nKEY_RELEASED 256\nKEY_PRESSED 259\nKEY_RELEASED 259\n"
         "KEY_PRESSED 261\nKEY_RELEASED 261\n"},
        {"key Left\nkey PageDown\nkey Delete\nkey Backspace\n",
         "KEY_PRESSED 264\nKEY_RELEASED 264\nKEY_PRESSED 269\nKEY_RELEASED 269\n"
         "KEY_PRESSED 270\nKEY_RELEASED 270\nKEY_PRESSED 257\nKEY_RELEASED 257\n"},
        {"key F1\nkey F15\n",
         "KEY_PRESSED 272\nKEY_RELEASED 272\nKEY_PRESSED 286\nKEY_RELEASED 286\n"},
        {"key \xC3\xA9\nkey #\n",
         "KEY_PRESSED 233\nKEY_TYPED 233\nKEY_RELEASED 233\n"
         "KEY_PRESSED 35\nKEY_TYPED 35\nKEY_RELEASED 35\n"},
        {"key U+0001\n", "KEY_PRESSED 1\nKEY_RELEASED 1\n"},
        {"keydown Up\nkeydown Up\nkeyup Up\n",
         "KEY_PRESSED 262\nKEY_PRESSED 262\nKEY_RELEASED 262\n"},
        {"type hi there\n",
         "KEY_PRESSED 104\nKEY_TYPED 104\nKEY_RELEASED 104\n"
         "KEY_PRESSED 105\nKEY_TYPED 105\nKEY_RELEASED 105\n"
         "KEY_PRESSED 32\nKEY_TYPED 32\nKEY_RELEASED 32\n"
         "KEY_PRESSED 116\nKEY_TYPED 116\nKEY_RELEASED 116\n"
         "KEY_PRESSED 104\nKEY_TYPED 104\nKEY_RELEASED 104\n"
         "KEY_PRESSED 101\nKEY_TYPED 101\nKEY_RELEASED 101\n"
         "KEY_PRESSED 114\nKEY_TYPED 114\nKEY_RELEASED 114\n"
         "KEY_PRESSED 101\nKEY_TYPED 101\nKEY_RELEASED 101\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        SetUp();
        EXPECT_EQ(eventsOf(row.script), row.events) << row.script;
    }
}

TEST_F(EventScriptTest, ADragMovesTenTimesUnlessToldOtherwise) {
    std::string events = eventsOf("drag 0 0 100 0\n");
    std::istringstream lines(events);
    std::vector<std::string> drags;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("MOUSE_DRAGGED") != std::string::npos) drags.push_back(line);
    }
    ASSERT_EQ(drags.size(), 10u) << events;
    EXPECT_EQ(drags.front(), "GMouseEvent:MOUSE_DRAGGED(10, 0)");
    EXPECT_EQ(drags.back(), "GMouseEvent:MOUSE_DRAGGED(100, 0)");
}

// A drag of the most moves there may be is read; one more is refused (in
// the table below).
TEST_F(EventScriptTest, ADragOfTheMostMovesIsRead) {
    std::vector<ScriptLine> lines = linesOf(parseEventScript("drag 0 0 1 0 100000\n", "s.txt"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].steps, 100000);
}

TEST_F(EventScriptTest, ALineThatCannotBeReadIsNamedWithItsNumber) {
    struct Row {
        const char* script;
        const char* message;
    };
    const Row rows[] = {
        {"click 1 2\njump 3 4\n", "GWINDOW_EVENTS: s.txt, line 2: unknown command jump: jump 3 4"},
        {"# x\n\nmove 1\n", "GWINDOW_EVENTS: s.txt, line 3: missing y: move 1"},
        {"move 1 2 3\n", "GWINDOW_EVENTS: s.txt, line 1: unexpected 3: move 1 2 3"},
        {"click 1.5 2\n",
         "GWINDOW_EVENTS: s.txt, line 1: x is not a whole number (1.5): click 1.5 2"},
        {"press a b\n", "GWINDOW_EVENTS: s.txt, line 1: x is not a whole number (a): press a b"},
        {"drag 1 2 3 4 0\n",
         "GWINDOW_EVENTS: s.txt, line 1: the number of moves must be at least 1: drag 1 2 3 4 0"},
        {"drag 1 2 3 4 1000000000\n",
         "GWINDOW_EVENTS: s.txt, line 1: the number of moves must be at most 100000: "
         "drag 1 2 3 4 1000000000"},
        {"drag 1 2 3 4 100001\n",
         "GWINDOW_EVENTS: s.txt, line 1: the number of moves must be at most 100000: "
         "drag 1 2 3 4 100001"},
        {"wait -5\n", "GWINDOW_EVENTS: s.txt, line 1: the pause must not be negative: wait -5"},
        {"wait 99999999999999999999\n",
         "GWINDOW_EVENTS: s.txt, line 1: the pause is not a whole number (99999999999999999999): "
         "wait 99999999999999999999"},
        {"idle now\n", "GWINDOW_EVENTS: s.txt, line 1: unexpected now: idle now"},
        {"snapshot\n", "GWINDOW_EVENTS: s.txt, line 1: missing file: snapshot"},
        {"MOVE 1 2\n", "GWINDOW_EVENTS: s.txt, line 1: unknown command MOVE: MOVE 1 2"},
        {"key\n", "GWINDOW_EVENTS: s.txt, line 1: missing key: key"},
        {"key ab\n", "GWINDOW_EVENTS: s.txt, line 1: unknown key ab: key ab"},
        {"key F16\n", "GWINDOW_EVENTS: s.txt, line 1: unknown key F16: key F16"},
        {"key a b\n", "GWINDOW_EVENTS: s.txt, line 1: unexpected b: key a b"},
        {"type\n", "GWINDOW_EVENTS: s.txt, line 1: missing text: type"},
        {"type caf\xC3\n", "GWINDOW_EVENTS: s.txt, line 1: text that is not UTF-8: type caf\\xC3"},
        // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
        {"key \xC1\x81\n", "GWINDOW_EVENTS: s.txt, line 1: text that is not UTF-8: key \\xC1\\x81"},
        {"key \xE0\x81\x81\n",
         "GWINDOW_EVENTS: s.txt, line 1: text that is not UTF-8: key \\xE0\\x81\\x81"},
        {"key \xED\xA0\x80\n",
         "GWINDOW_EVENTS: s.txt, line 1: text that is not UTF-8: key \\xED\\xA0\\x80"},
        {"type \xF4\x90\x80\x80\n",
         "GWINDOW_EVENTS: s.txt, line 1: text that is not UTF-8: type \\xF4\\x90\\x80\\x80"},
        // A terminal's escapes are shown escaped, in the line and in what is wrong.
        {"\x1B[2Jjump\n",
         "GWINDOW_EVENTS: s.txt, line 1: unknown command \\x1B[2Jjump: \\x1B[2Jjump"},
        {"jump\xC2\x9B\n",
         "GWINDOW_EVENTS: s.txt, line 1: unknown command jump\\xC2\\x9B: jump\\xC2\\x9B"},
        // A carriage return alone ends a line.
        {"click 1 2\rjump\r\nmove\n", "GWINDOW_EVENTS: s.txt, line 2: unknown command jump: jump"},
        {"click 1 2\rclock script\n",
         "GWINDOW_EVENTS: s.txt, line 2: the clock must be the first command: clock script"},
        {"clock real\n", "GWINDOW_EVENTS: s.txt, line 1: the clock can only be script: clock real"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        EXPECT_EQ(errorMessageOf([&] { parseEventScript(row.script, "s.txt"); }), row.message)
            << row.script;
    }
}

// A long line is cut in the message; one too long to hold is refused as it
// is read.
TEST_F(EventScriptTest, ALongLineIsShownCutAndATooLongOneRefused) {
    std::string longWord(200, 'x');
    std::string what = "unknown command " + longWord;
    EXPECT_EQ(errorMessageOf([&] { parseEventScript(longWord + "\n", "s.txt"); }),
              "GWINDOW_EVENTS: s.txt, line 1: " + what.substr(0, 120) +
                  "...: " + longWord.substr(0, 120) + "...");
    std::string huge = "input " + std::string(3 << 20, 'y') + "\n";
    EXPECT_EQ(errorMessageOf([&] { parseEventScript("idle\n" + huge, "s.txt"); }),
              "GWINDOW_EVENTS: s.txt, line 2: a line longer than 1048576 bytes: input " +
                  std::string(114, 'y') + "...");
}

TEST_F(EventScriptTest, LinesEndWithLineFeedsCarriageReturnsOrBoth) {
    EventScript script = parseEventScript("clock script\rclick 1 2\r\n\rinput a\nidle", "s.txt");
    EXPECT_TRUE(script.scriptTime);
    std::vector<ScriptLine> lines = linesOf(script);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].command, ScriptCommand::clock);
    EXPECT_EQ(lines[1].command, ScriptCommand::click);
    EXPECT_EQ(lines[2].lineNumber, 4);
    EXPECT_EQ(lines[2].text, "a");
    EXPECT_EQ(lines[3].command, ScriptCommand::idle);
    EXPECT_FALSE(parseEventScript("idle\n", "s.txt").scriptTime);
}

// The reader holds the script a block at a time: a line end split between
// two blocks (a carriage return last in one, its line feed first in the
// next) is one end, and a line of the longest length is read whole.
TEST_F(EventScriptTest, LinesThatCrossTheReadersBlocksAreReadWhole) {
    const size_t block = 1 << 16, longest = 1 << 20;
    std::string comment = "#" + std::string(block - 2, 'x') + "\r\n";
    ASSERT_EQ(comment[block - 1], '\r');
    std::string longInput = "input " + std::string(longest - 6, 'y');
    std::vector<ScriptLine> lines =
        linesOf(parseEventScript(comment + "click 1 2\n" + longInput + "\r\nidle\r", "s.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].lineNumber, 2);
    EXPECT_EQ(lines[0].command, ScriptCommand::click);
    EXPECT_EQ(lines[1].text, longInput.substr(6));
    EXPECT_EQ(lines[2].lineNumber, 4);
    EXPECT_EQ(errorMessageOf([&] { parseEventScript(comment + "click 1 2\njump\n", "s.txt"); }),
              "GWINDOW_EVENTS: s.txt, line 3: unknown command jump: jump");
}

// A script file that can be read only once (a pipe) is copied as it is
// checked, and plays; one that cannot be read at all is refused.
TEST_F(EventScriptTest, AScriptFromAPipePlaysAndOneThatCannotBeReadIsRefused) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string text = "click 3 4\nmove 5 6\n";
    ASSERT_EQ(write(ends[1], text.data(), text.size()), ssize_t(text.size()));
    close(ends[1]);
    EventScript script = readEventScript("/dev/fd/" + std::to_string(ends[0]), "pipe.txt");
    close(ends[0]);
    runEventScript(script, mouseActions());
    EXPECT_EQ(drainQueue(),
              "GMouseEvent:MOUSE_PRESSED(3, 4)\nGMouseEvent:MOUSE_RELEASED(3, 4)\n"
              "GMouseEvent:MOUSE_CLICKED(3, 4)\nGMouseEvent:MOUSE_MOVED(5, 6)\n");
    EXPECT_EQ(errorMessageOf([] { readEventScript("/", "folder"); }),
              "GWINDOW_EVENTS: cannot read folder: Is a directory");
}

// The script is read again as it plays: a file changed since it was
// checked plays up to the line that can no longer be read, which is said on
// the terminal's standard error.
TEST_F(EventScriptTest, AScriptChangedAfterItsCheckStopsAtTheLineThatCannotBeRead) {
    TemporaryFolder folder("changed");
    std::ofstream(folder / "script.txt") << "click 1 1\nclick 2 2\nclick 3 3\n";
    EventScript script = readEventScript((folder / "script.txt").string(), "changed.txt");
    std::ofstream(folder / "script.txt", std::ios::in | std::ios::out) << "click 1 1\njump 2\n";
    int terminal = gTerminalError;
    gTerminalError = open((folder / "said.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    runEventScript(script, mouseActions());
    close(gTerminalError);
    gTerminalError = terminal;
    EXPECT_EQ(fileContents((folder / "said.txt").string()),
              "GWINDOW_EVENTS: changed.txt, line 2: unknown command jump: jump 2\n");
    EXPECT_EQ(drainQueue(),
              "GMouseEvent:MOUSE_PRESSED(1, 1)\nGMouseEvent:MOUSE_RELEASED(1, 1)\n"
              "GMouseEvent:MOUSE_CLICKED(1, 1)\n");
}

TEST_F(EventScriptTest, TheRestOfTheLineIsTheTextOfInputAndTheFileOfSnapshot) {
    EventScript script =
        parseEventScript("input  two  words \ninput\nsnapshot my picture.png\n", "s.txt");
    std::vector<ScriptLine> lines = linesOf(script);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, " two  words ");
    EXPECT_EQ(lines[1].text, "");
    EXPECT_EQ(lines[2].text, "my picture.png");
    EXPECT_EQ(lines[2].lineNumber, 3);
    EXPECT_TRUE(script.sendsInput);
    EXPECT_FALSE(parseEventScript("click 1 1\n", "s.txt").sendsInput);
}

// A program that takes its time over each event, on a thread of its own:
// it reads `events` events and then one more, which the test posts at the
// end; read counts those it has handled.
class SlowReader {
public:
    explicit SlowReader(int events)
        : thread([this, events] {
              for (int i = 0; i <= events; ++i) {
                  GEvent e;
                  waitForEvent(e);
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  ++read;
              }
          }) {}
    ~SlowReader() {
        postEvent(GTimerEvent(TIMER_TICKED));  // the reader's last wait
        thread.join();
    }
    std::atomic<int> read{0};

private:
    std::thread thread;
};

// Idle and snapshot lines return only once the program has read every event
// before them and waits again; input lines reach their action in order.
TEST_F(EventScriptTest, IdleAndSnapshotWaitUntilTheProgramWaitsOnAnEmptyQueue) {
    std::vector<std::string> done;
    {
        SlowReader reader(6);
        ScriptActions actions = mouseActions();
        actions.input = [&](const std::string& line) {
            done.push_back("input " + line + " after " + std::to_string(reader.read));
        };
        actions.snapshot = [&](const std::string& file) {
            done.push_back("snapshot " + file + " after " + std::to_string(reader.read));
        };
        runEventScript(parseEventScript("idle\ninput hi\nclick 1 1\nsnapshot a.png\nclick 2 2\n"
                                        "idle\ninput\n",
                                        "s.txt"),
                       actions);
    }
    EXPECT_EQ(done, (std::vector<std::string>{"input hi after 0", "snapshot a.png after 3",
                                              "input  after 6"}));
}

// A process that no person can give input: a wait on the empty queue fails
// once the script has ended and no timer runs, and not before.
TEST_F(EventScriptTest, AWaitThatNoInputCanEndFailsNamingTheWait) {
    setNoPersonGivesInput();
    EXPECT_EQ(errorMessageOf([] { waitForClick(); }),
              "waitForClick: no more input: no window on the screen and no event script");
    startEventScript(parseEventScript("wait 50\nclick 4 4\nwait 50\n", "s.txt"), mouseActions(),
                     nullptr);
    GMouseEvent click;
    waitForClick(click);
    EXPECT_EQ(click.toString(), "GMouseEvent:MOUSE_CLICKED(4, 4)");
    EXPECT_EQ(errorMessageOf([] {
                  GEvent e;
                  waitForEvent(e);
              }),
              "waitForEvent: no more input: the event script has ended");
    startIntervalTimer(10, 2);
    GEvent ticks[2];
    for (GEvent& tick : ticks) waitForEvent(tick);
    EXPECT_EQ(ticks[1].toString(), "GTimerEvent:TIMER_TICKED()");
    EXPECT_EQ(errorMessageOf([] {
                  GMouseEvent e;
                  waitForEvent(e);
              }),
              "waitForEvent: no more input: the event script has ended");
}

// A person's input recorded, read back as a script that gives the same
// events.
TEST_F(EventScriptTest, ARecordIsAScriptOfTheSameEventsWithItsPauses) {
    fs::path file = fs::temp_directory_path() / ("record-" + std::to_string(getpid()) + ".txt");
    startEventRecord(file.string());
    recordMouse(MOUSE_MOVED, 5, 6, true);
    recordMouse(MOUSE_MOVED, 600, 6, false);
    recordMouse(MOUSE_PRESSED, 10, 10, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    recordMouse(MOUSE_DRAGGED, 12, 10, true);
    recordMouse(MOUSE_RELEASED, 520, 10, false);
    const KeyStroke keys[] = {{KeyStroke::Press, 'a', true},       {KeyStroke::Release, 'a'},
                              {KeyStroke::Press, ' ', true},       {KeyStroke::Press, 0xE9, true},
                              {KeyStroke::Press, F1_KEY + 11},     {KeyStroke::Press, 1},
                              {KeyStroke::Release, LEFT_ARROW_KEY}};
    for (const KeyStroke& key : keys) recordKey(key);
    recordInputLine("my name");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(file);
    std::string withoutWaits;
    long waited = 0;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("wait ", 0) == 0) {
            waited += std::stol(line.substr(5));
        } else {
            withoutWaits += line + "\n";
        }
    }
    EXPECT_EQ(withoutWaits,
              "move 5 6\npress 10 10\nmove 12 10\nrelease 520 10\nkeydown a\nkeyup a\n"
              "keydown space\nkeydown \xC3\xA9\nkeydown F12\nkeydown U+0001\nkeyup Left\n"
              "input my name\n");
    EXPECT_GE(waited, 30) << text.str();
    EventScript replay = parseEventScript(text.str(), "record.txt");
    EXPECT_EQ(linesOf(replay).back().text, "my name");
    runEventScript(replay, mouseActions());  // without an action for its input line
    EXPECT_EQ(drainQueue(),
              "GMouseEvent:MOUSE_MOVED(5, 6)\nGMouseEvent:MOUSE_PRESSED(10, 10)\n"
              "GMouseEvent:MOUSE_DRAGGED(12, 10)\nKEY_PRESSED 97\nKEY_TYPED 97\nKEY_RELEASED 97\n"
              "KEY_PRESSED 32\nKEY_TYPED 32\nKEY_PRESSED 233\nKEY_TYPED 233\nKEY_PRESSED 283\n"
              "KEY_PRESSED 1\nKEY_RELEASED 264\n");
}

// The waits of a record add up to the time it took, though each is rounded
// to a millisecond: forty moves 1.4 ms apart give waits of 1 and 2 ms that
// add up to 56, not forty waits of 1.
TEST_F(EventScriptTest, ARecordsWaitsAddUpToTheTimeItTook) {
    using Clock = std::chrono::steady_clock;
    fs::path file = fs::temp_directory_path() / ("waits-" + std::to_string(getpid()) + ".txt");
    Clock::time_point before = Clock::now();
    startEventRecord(file.string());
    Clock::time_point started = Clock::now();
    const int moves = 40;
    const auto apart = std::chrono::microseconds(1400);
    for (int i = 1; i <= moves; ++i) {
        while (Clock::now() < started + i * apart) {
        }
        recordMouse(MOUSE_MOVED, i, 0, true);
    }
    Clock::time_point ended = Clock::now();
    std::string text = fileContents(file);
    fs::remove(file);
    double waited = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("wait ", 0) == 0) waited += std::stol(line.substr(5));
    }
    std::chrono::duration<double, std::milli> least = moves * apart, most = ended - before;
    EXPECT_GE(waited, least.count() - 0.5) << text;
    EXPECT_LE(waited, most.count() + 0.5) << text;
}

// Every key of the one table of keys that type no character, in the order
// of its codes: its name reads back as its code in a script line, and a
// record writes the key by that name; its X key symbol and its virtual key
// give its code.
TEST_F(EventScriptTest, EveryKeyOfTheTableGoesBothWaysByNameKeySymbolAndVirtualKey) {
    fs::path file = fs::temp_directory_path() / ("keys-" + std::to_string(getpid()) + ".txt");
    startEventRecord(file.string());
    std::string names;
    for (int i = 0; i < kSpecialKeyCount; ++i) {
        const SpecialKey& key = kSpecialKeys[i];
        SCOPED_TRACE(key.name);
        EXPECT_EQ(key.code, ESCAPE_KEY + i);
        EventScript script = parseEventScript(std::string("keydown ") + key.name + "\n", "s.txt");
        EXPECT_EQ(linesOf(script).at(0).key.key, key.code);
        EXPECT_EQ(specialKeyOfKeysym(key.keysym), key.code);
        EXPECT_EQ(convertKeyCode(0x6B730000 | key.virtualKey << 8), key.code);
        recordKey({KeyStroke::Press, key.code});
        names += std::string("keydown ") + key.name + "\n";
    }
    std::string recorded;
    std::istringstream lines(fileContents(file));
    fs::remove(file);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("wait ", 0) != 0) recorded += line + "\n";
    }
    EXPECT_EQ(recorded, names);
}

// A record that cannot be written makes a successful end fail.
TEST_F(EventScriptTest, ARecordThatCannotBeWrittenTurnsASuccessIntoStatusTwo) {
    EXPECT_EQ(exitStatusWithRecords(0), 0);
    startEventRecord("/nonexistent/record.txt");
    recordMouse(MOUSE_PRESSED, 1, 1, true);
    EXPECT_EQ(exitStatusWithRecords(0), 2);
    EXPECT_EQ(exitStatusWithRecords(1), 1);
}

}  // namespace
