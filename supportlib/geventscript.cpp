/*
 * geventscript.cpp - the event script's parser and player, and the record
 * of a person's input, in the script's grammar (see
 * private/geventscriptpriv.h). Free of the window toolkit.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | the script's thread      | a detached std::thread that plays the lines once         |
 * | wait, idle, snapshot     | scriptWaits and waitUntilProgramIdle (scriptclock.cpp);  |
 * |                          | a snapshot first waits as idle does                      |
 * | events after the end     | skipped, said once on the terminal's standard error      |
 * | the record               | a file descriptor, one write per line, under recordLock  |
 * | key lines                | postKeyStroke, as the window's keyboard posts            |
 * | runs of mouse, key lines | one EventBatch, ended by a wait, idle, snapshot or input |
 * | the record's clock       | the steady clock, waits rounded to the millisecond       |
 *
 * Shared state: the script and its actions, owned by the script's thread;
 * the record's descriptor and the time of its last line, under recordLock
 * (the main thread, which delivers a person's input, and any other).
 */
#include "private/geventscriptpriv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "error.h"
#include "gevents.h"
#include "private/geventspriv.h"
#include "private/scriptclockpriv.h"
#include "records.h"

namespace {

// The largest coordinate, pause and number of moves a line may give.
const long kLargestNumber = 1000000000;

// The most moves of one drag line: every move is an event in memory until the
// program reads it, and a line of a few bytes must not ask for gigabytes.
const int kMostDragMoves = 100000;

// ---- Parsing ----

// What is wrong with a line, thrown while it is read and caught by the parser.
struct BadLine {
    std::string what;
};

// The words and the rest of one line.
class LineReader {
public:
    explicit LineReader(const std::string& line) : line(line) {}

    // The next word, "" at the end.
    std::string word() {
        skipBlanks();
        size_t start = at;
        while (at < line.size() && !isBlank(line[at])) ++at;
        return line.substr(start, at - start);
    }
    // The rest of the line after one blank that ends the command.
    std::string rest() {
        if (at < line.size()) ++at;
        return line.substr(at);
    }
    // A whole number, or an error naming what it is.
    long number(const char* what) {
        std::string text = word();
        long value = 0;
        auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty()) throw BadLine{std::string("missing ") + what};
        if (failed != std::errc() || end != text.data() + text.size() ||
            std::labs(value) > kLargestNumber) {
            throw BadLine{std::string(what) + " is not a whole number (" + text + ")"};
        }
        return value;
    }
    // Nothing more on the line, or an error.
    void end() {
        std::string extra = word();
        if (!extra.empty()) throw BadLine{"unexpected " + extra};
    }

    static bool isBlank(char c) { return c == ' ' || c == '\t'; }

private:
    void skipBlanks() {
        while (at < line.size() && isBlank(line[at])) ++at;
    }
    const std::string& line;
    size_t at = 0;
};

void readPoint(LineReader& reader, int& x, int& y) {
    x = int(reader.number("x"));
    y = int(reader.number("y"));
}

const struct {
    const char* name;
    ScriptCommand command;
} kPointCommands[] = {{"move", ScriptCommand::move},
                      {"press", ScriptCommand::press},
                      {"release", ScriptCommand::release},
                      {"click", ScriptCommand::click}};

void readDrag(LineReader& reader, ScriptLine& line) {
    readPoint(reader, line.x, line.y);
    readPoint(reader, line.x1, line.y1);
    std::string steps = reader.word();
    line.steps = 10;
    if (!steps.empty()) {
        LineReader count(steps);
        line.steps = int(count.number("the number of moves"));
        if (line.steps < 1) throw BadLine{"the number of moves must be at least 1"};
        if (line.steps > kMostDragMoves) {
            throw BadLine{"the number of moves must be at most " + std::to_string(kMostDragMoves)};
        }
    }
    reader.end();
}

// ---- Keys ----

const struct {
    const char* name;
    int code;
} kKeyNames[] = {{"Escape", ESCAPE_KEY},   {"Backspace", BACKSPACE_KEY},
                 {"Tab", TAB_KEY},         {"Return", RETURN_KEY},
                 {"Clear", CLEAR_KEY},     {"Enter", ENTER_KEY},
                 {"Up", UP_ARROW_KEY},     {"Down", DOWN_ARROW_KEY},
                 {"Left", LEFT_ARROW_KEY}, {"Right", RIGHT_ARROW_KEY},
                 {"Help", HELP_KEY},       {"Home", HOME_KEY},
                 {"PageUp", PAGE_UP_KEY},  {"PageDown", PAGE_DOWN_KEY},
                 {"Delete", DELETE_KEY},   {"End", END_KEY}};

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The code points of UTF-8 text; throws BadLine for a malformed sequence.
std::vector<int> codePoints(const std::string& text) {
    std::vector<int> points;
    for (size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        if (length == 0 || i + size_t(length) > text.size())
            throw BadLine{"text that is not UTF-8"};
        int point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next >> 6) != 2) throw BadLine{"text that is not UTF-8"};
            point = point << 6 | (next & 0x3F);
        }
        points.push_back(point);
        i += size_t(length);
    }
    return points;
}

std::string utf8(int point) {
    std::string text;
    if (point < 0x80) return std::string(1, char(point));
    if (point < 0x800) {
        text += char(0xC0 | point >> 6);
    } else if (point < 0x10000) {
        text += char(0xE0 | point >> 12);
        text += char(0x80 | (point >> 6 & 0x3F));
    } else {
        text += char(0xF0 | point >> 18);
        text += char(0x80 | (point >> 12 & 0x3F));
        text += char(0x80 | (point >> 6 & 0x3F));
    }
    return text + char(0x80 | (point & 0x3F));
}

// The press of the key a name names; throws BadLine for an unknown name.
KeyStroke keyNamed(const std::string& name) {
    if (name.empty()) throw BadLine{"missing key"};
    if (sameIgnoringCase(name, "space")) return {KeyStroke::Press, ' ', true};
    for (const auto& key : kKeyNames) {
        if (sameIgnoringCase(name, key.name)) return {KeyStroke::Press, key.code};
    }
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        auto [end, failed] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
        if (failed == std::errc() && end == name.data() + name.size() && number >= 1 &&
            number <= 15) {
            return {KeyStroke::Press, F1_KEY + number - 1};
        }
    }
    if (name.size() > 2 && name.compare(0, 2, "U+") == 0) {
        int code = 0;
        auto [end, failed] = std::from_chars(name.data() + 2, name.data() + name.size(), code, 16);
        if (failed == std::errc() && end == name.data() + name.size() && code > 0 &&
            code <= 0x10FFFF) {
            return {KeyStroke::Press, code};
        }
    }
    std::vector<int> points = codePoints(name);
    if (points.size() != 1) throw BadLine{"unknown key " + name};
    return {KeyStroke::Press, points[0], points[0] > ' ' && points[0] != 127};
}

// A name of the key of a stroke that keyNamed reads back as the same key.
std::string nameOfKey(const KeyStroke& stroke) {
    for (const auto& key : kKeyNames) {
        if (stroke.key == key.code) return key.name;
    }
    if (stroke.key >= F1_KEY && stroke.key <= F15_KEY) {
        return "F" + std::to_string(stroke.key - F1_KEY + 1);
    }
    if (stroke.key == ' ') return "space";
    if (stroke.key > ' ' && stroke.key != 127 && stroke.key <= 0x10FFFF) return utf8(stroke.key);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(stroke.key));
    return code;
}

KeyStroke releaseOf(const KeyStroke& press) { return {KeyStroke::Release, press.key}; }

// The strokes of a key line; throws BadLine.
std::vector<KeyStroke> keyStrokes(const std::string& command, LineReader& reader) {
    if (command == "type") {
        std::string text = reader.rest();
        if (text.empty()) throw BadLine{"missing text"};
        std::vector<KeyStroke> strokes;
        for (int point : codePoints(text)) {
            KeyStroke press{KeyStroke::Press, point, point >= ' ' && point != 127};
            strokes.push_back(press);
            strokes.push_back(releaseOf(press));
        }
        return strokes;
    }
    KeyStroke press = keyNamed(reader.word());
    reader.end();
    if (command == "keydown") return {press};
    if (command == "keyup") return {releaseOf(press)};
    return {press, releaseOf(press)};
}

// The command of one line (not blank, not a comment); throws BadLine.
ScriptLine readCommand(const std::string& text) {
    LineReader reader(text);
    std::string name = reader.word();
    ScriptLine line;
    for (const auto& point : kPointCommands) {
        if (name != point.name) continue;
        line.command = point.command;
        readPoint(reader, line.x, line.y);
        reader.end();
        return line;
    }
    if (name == "drag") {
        line.command = ScriptCommand::drag;
        readDrag(reader, line);
    } else if (name == "key" || name == "keydown" || name == "keyup" || name == "type") {
        line.command = ScriptCommand::keys;
        line.keys = keyStrokes(name, reader);
    } else if (name == "wait") {
        line.command = ScriptCommand::wait;
        line.milliseconds = reader.number("the pause");
        if (line.milliseconds < 0) throw BadLine{"the pause must not be negative"};
        reader.end();
    } else if (name == "idle") {
        line.command = ScriptCommand::idle;
        reader.end();
    } else if (name == "snapshot") {
        line.command = ScriptCommand::snapshot;
        line.text = reader.rest();
        if (line.text.empty()) throw BadLine{"missing file"};
    } else if (name == "input") {
        line.command = ScriptCommand::input;
        line.text = reader.rest();
    } else {
        throw BadLine{"unknown command " + name};
    }
    return line;
}

// The line without a carriage return at its end and without leading blanks.
std::string trimmed(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = 0;
    while (start < line.size() && LineReader::isBlank(line[start])) ++start;
    return line.substr(start);
}

// ---- Playing ----

// Plays the mouse lines, keeping whether the button is down.
class Pointer {
public:
    explicit Pointer(const ScriptActions& actions) : actions(actions) {}

    void move(int x, int y) { post(buttonDown ? MOUSE_DRAGGED : MOUSE_MOVED, x, y); }
    void press(int x, int y) {
        buttonDown = true;
        post(MOUSE_PRESSED, x, y);
    }
    void release(int x, int y) {
        buttonDown = false;
        post(MOUSE_RELEASED, x, y);
    }
    void drag(const ScriptLine& line) {
        press(line.x, line.y);
        for (int i = 1; i <= line.steps; ++i) {
            double part = double(i) / line.steps;
            move(int(std::lround(line.x + (line.x1 - line.x) * part)),
                 int(std::lround(line.y + (line.y1 - line.y) * part)));
        }
        release(line.x1, line.y1);
    }

private:
    void post(int kind, int x, int y) {
        if (actions.mouse) actions.mouse(kind, x, y);
    }
    const ScriptActions& actions;
    bool buttonDown = false;
};

// Whether a line only posts events, so that a run of such lines may reach
// the queue as one batch; pauses, snapshots and input see the queue as the
// lines before them left it.
bool givesEventsOnly(ScriptCommand command) {
    return command != ScriptCommand::wait && command != ScriptCommand::idle &&
           command != ScriptCommand::snapshot && command != ScriptCommand::input;
}

void play(const ScriptLine& line, const ScriptActions& actions, Pointer& pointer) {
    switch (line.command) {
        case ScriptCommand::move:
            pointer.move(line.x, line.y);
            break;
        case ScriptCommand::press:
            pointer.press(line.x, line.y);
            break;
        case ScriptCommand::release:
            pointer.release(line.x, line.y);
            break;
        case ScriptCommand::click:
            pointer.press(line.x, line.y);
            pointer.release(line.x, line.y);
            break;
        case ScriptCommand::drag:
            pointer.drag(line);
            break;
        case ScriptCommand::keys:
            for (const KeyStroke& stroke : line.keys) postKeyStroke(stroke);
            break;
        case ScriptCommand::wait:
            scriptWaits(line.milliseconds);
            break;
        case ScriptCommand::idle:
            waitUntilProgramIdle();
            break;
        case ScriptCommand::snapshot:
            waitUntilProgramIdle();
            if (actions.snapshot) actions.snapshot(line.text);
            break;
        case ScriptCommand::input:
            if (actions.input) actions.input(line.text);
            break;
    }
}

// A line of events after the program has ended: said once, on the
// terminal's standard error, for it and the event lines after it.
void sayEventsIgnored(const EventScript& script, const ScriptLine& line) {
    writeFully(gTerminalError, "GWINDOW_EVENTS: " + script.fileName + ", line " +
                                   std::to_string(line.lineNumber) +
                                   ": the program has ended; this line and the events after "
                                   "it are ignored\n");
}

// ---- Recording ----

std::mutex recordLock;
int recordFd = -1;                                   // under recordLock
std::string recordName;                              // under recordLock
std::chrono::steady_clock::time_point lastRecorded;  // under recordLock

// With recordLock held: a record that cannot be written is said once and
// given up.
void giveUpRecord() {
    reportUnwritableRecord("event record", recordName, std::strerror(errno));
    close(recordFd);
    recordFd = -1;
}

// Appends line, after the pause since the line before.
void recordLine(const std::string& line) {
    std::lock_guard<std::mutex> hold(recordLock);
    if (recordFd < 0) return;
    auto now = std::chrono::steady_clock::now();
    std::chrono::duration<double, std::milli> pause = now - lastRecorded;
    long milliseconds = std::lround(pause.count());
    std::string text;
    if (milliseconds >= 1) {
        text = "wait " + std::to_string(milliseconds) + "\n";
        lastRecorded += std::chrono::milliseconds(milliseconds);
    }
    if (!writeFully(recordFd, text + line + "\n")) giveUpRecord();
}

std::string pointLine(const char* command, int x, int y) {
    return std::string(command) + " " + std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

bool EventScript::sendsInput() const {
    for (const ScriptLine& line : lines) {
        if (line.command == ScriptCommand::input) return true;
    }
    return false;
}

EventScript parseEventScript(const std::string& text, const std::string& fileName) {
    EventScript script;
    script.fileName = fileName;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        try {
            script.lines.push_back(readCommand(line));
        } catch (const BadLine& wrong) {
            error("GWINDOW_EVENTS: " + fileName + ", line " + std::to_string(number) + ": " +
                  wrong.what + ": " + line);
        }
        script.lines.back().lineNumber = number;
    }
    return script;
}

EventScript readEventScript(const std::string& path, const std::string& fileName) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) {
        error("GWINDOW_EVENTS: cannot read " + fileName + ": " + std::strerror(errno));
    }
    return parseEventScript(text.str(), fileName);
}

void runEventScript(const EventScript& script, const ScriptActions& actions) {
    Pointer pointer(actions);
    std::optional<EventBatch> batch;
    bool saidIgnored = false;
    for (const ScriptLine& line : script.lines) {
        bool eventsOnly = givesEventsOnly(line.command);
        if (eventsOnly && programHasEnded()) {
            if (!saidIgnored) sayEventsIgnored(script, line);
            saidIgnored = true;
            continue;
        }
        if (!eventsOnly) {
            batch.reset();
        } else if (!batch) {
            batch.emplace();
        }
        play(line, actions, pointer);
    }
}

void startEventScript(EventScript script, ScriptActions actions, std::function<void()> finished) {
    setEventScriptRunning(true);
    std::thread([script = std::move(script), actions = std::move(actions), finished] {
        runEventScript(script, actions);
        if (finished) finished();
        setScriptEndedForClock();
        setEventScriptRunning(false);
    }).detach();
}

void startEventRecord(const std::string& path) {
    std::lock_guard<std::mutex> hold(recordLock);
    recordName = path;
    recordFd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (recordFd < 0) reportUnwritableRecord("event record", path, std::strerror(errno));
    lastRecorded = std::chrono::steady_clock::now();
}

void recordMouse(int kind, int x, int y, bool insideContent) {
    if (kind == MOUSE_PRESSED) recordLine(pointLine("press", x, y));
    if (kind == MOUSE_RELEASED) recordLine(pointLine("release", x, y));
    bool moved = kind == MOUSE_MOVED || kind == MOUSE_DRAGGED;
    if (moved && insideContent) recordLine(pointLine("move", x, y));
}

void recordKey(const KeyStroke& stroke) {
    recordLine((stroke.direction == KeyStroke::Press ? "keydown " : "keyup ") + nameOfKey(stroke));
}

void recordInputLine(const std::string& line) { recordLine("input " + line); }
