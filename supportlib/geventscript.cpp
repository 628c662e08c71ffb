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
#include <fcntl.h>
#include <unistd.h>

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
#include "private/geventscriptpriv.h"
#include "private/geventspriv.h"
#include "private/gkeyspriv.h"
#include "private/lockorderpriv.h"
#include "private/scriptclockpriv.h"
#include "private/strlibpriv.h"
#include "private/threadsafetypriv.h"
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

// The length of the UTF-8 sequence at text[at], with its code point in
// point; 0 when the bytes there are not UTF-8: a stray or missing
// continuation byte, an overlong form, a surrogate or a code point past
// U+10FFFF.
size_t decodeUtf8(const std::string& text, size_t at, int& point) {
    auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || at + length > text.size()) return 0;
    point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[at + k]);
        if ((next >> 6) != 2) return 0;
        point = point << 6 | (next & 0x3F);
    }
    bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    return overlong || surrogate || point > 0x10FFFF ? 0 : length;
}

// The code points of UTF-8 text; throws BadLine for text that is not UTF-8.
std::vector<int> codePoints(const std::string& text) {
    std::vector<int> points;
    for (size_t i = 0; i < text.size();) {
        int point = 0;
        size_t length = decodeUtf8(text, i, point);
        if (length == 0) throw BadLine{"text that is not UTF-8"};
        points.push_back(point);
        i += length;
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
    if (strlib_private::equalsIgnoringAsciiCase(name, "space"))
        return {KeyStroke::Press, ' ', true};
    if (const SpecialKey* key = specialKeyNamed(name)) return {KeyStroke::Press, key->code};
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
    if (const SpecialKey* key = specialKeyOfCode(stroke.key)) return key->name;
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

// Keeps a line's text in the script's table and points the line to it.
void keepText(EventScript& script, ScriptLine& line, std::string text) {
    line.extra = int(script.texts.size());
    script.texts.push_back(std::move(text));
}

// The clock line, which only the first command may be; throws BadLine.
void readClock(LineReader& reader, EventScript& script) {
    if (reader.word() != "script") throw BadLine{"the clock can only be script"};
    reader.end();
    if (!script.lines.empty()) throw BadLine{"the clock must be the first command"};
    script.scriptTime = true;
}

// Adds the command of one line (not blank, not a comment) to the script;
// throws BadLine.
void readCommand(const std::string& text, EventScript& script) {
    LineReader reader(text);
    std::string name = reader.word();
    ScriptLine line;
    for (const auto& point : kPointCommands) {
        if (name != point.name) continue;
        line.command = point.command;
        readPoint(reader, line.x, line.y);
        reader.end();
        script.lines.push_back(line);
        return;
    }
    if (name == "drag") {
        line.command = ScriptCommand::drag;
        readDrag(reader, line);
    } else if (name == "key" || name == "keydown" || name == "keyup" || name == "type") {
        line.command = ScriptCommand::keys;
        line.extra = int(script.keys.size());
        script.keys.push_back(keyStrokes(name, reader));
    } else if (name == "wait") {
        line.command = ScriptCommand::wait;
        line.milliseconds = int(reader.number("the pause"));
        if (line.milliseconds < 0) throw BadLine{"the pause must not be negative"};
        reader.end();
    } else if (name == "idle") {
        line.command = ScriptCommand::idle;
        reader.end();
    } else if (name == "snapshot") {
        line.command = ScriptCommand::snapshot;
        keepText(script, line, reader.rest());
        if (script.textOf(line).empty()) throw BadLine{"missing file"};
    } else if (name == "input") {
        line.command = ScriptCommand::input;
        keepText(script, line, reader.rest());
        script.sendsInput = true;
    } else if (name == "clock") {
        readClock(reader, script);
        return;
    } else {
        throw BadLine{"unknown command " + name};
    }
    script.lines.push_back(line);
}

// The line without its leading blanks.
std::string trimmed(const std::string& line) {
    size_t start = 0;
    while (start < line.size() && LineReader::isBlank(line[start])) ++start;
    return line.substr(start);
}

// The longest line a script may have: a line is held whole while it is read.
const size_t kLongestLine = 1 << 20;

// The next line of in into line, without its end (a line feed, a carriage
// return and a line feed, or a carriage return alone); false at the end of
// the text. Throws BadLine, with the line's start in line, for a line
// longer than kLongestLine.
bool nextLine(std::streambuf& in, std::string& line) {
    line.clear();
    for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        if (c == '\n') return true;
        if (c == '\r') {
            if (in.sgetc() == '\n') in.sbumpc();
            return true;
        }
        if (line.size() == kLongestLine) {
            throw BadLine{"a line longer than " + std::to_string(kLongestLine) + " bytes"};
        }
        line += char(c);
    }
    return !line.empty();
}

// How much of a script's text a message shows, in bytes.
const size_t kShownBytes = 120;

// Text of a script for a message: control characters (but the tab), the C1
// controls and bytes that are not UTF-8 written as \xHH, so that a message
// never carries a terminal's escape sequence, and cut with "..." after
// kShownBytes bytes.
std::string shown(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (out.size() >= kShownBytes) return out + "...";
        int point = 0;
        size_t length = decodeUtf8(text, i, point);
        bool control = point != '\t' && (point < 0x20 || (point >= 0x7F && point < 0xA0));
        if (length > 0 && !control) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        for (size_t end = i + std::max<size_t>(length, 1); i < end; ++i) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += escaped;
        }
    }
    return out;
}

[[noreturn]] void failAtLine(const std::string& fileName, int number, const BadLine& wrong,
                             const std::string& line) {
    error("GWINDOW_EVENTS: " + fileName + ", line " + std::to_string(number) + ": " +
          shown(wrong.what) + ": " + shown(line));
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

void play(const EventScript& script, const ScriptLine& line, const ScriptActions& actions,
          Pointer& pointer) {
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
            for (const KeyStroke& stroke : script.keysOf(line)) postKeyStroke(stroke);
            break;
        case ScriptCommand::wait:
            scriptWaits(line.milliseconds);
            break;
        case ScriptCommand::idle:
            waitUntilProgramIdle();
            break;
        case ScriptCommand::snapshot:
            waitUntilProgramIdle();
            if (actions.snapshot) actions.snapshot(script.textOf(line));
            break;
        case ScriptCommand::input:
            if (actions.input) actions.input(script.textOf(line));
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

Mutex recordLock SUPPORTLIB_LEAF_LOCK;
int recordFd SUPPORTLIB_GUARDED_BY(recordLock) = -1;
std::string recordName SUPPORTLIB_GUARDED_BY(recordLock);
std::chrono::steady_clock::time_point lastRecorded SUPPORTLIB_GUARDED_BY(recordLock);

// With recordLock held: a record that cannot be written is said once and
// given up.
void giveUpRecord() SUPPORTLIB_REQUIRES(recordLock) {
    reportUnwritableRecord("event record", recordName, std::strerror(errno));
    close(recordFd);
    recordFd = -1;
}

// Appends line, after the pause since the line before.
void recordLine(const std::string& line) {
    MutexLock hold(recordLock);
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

EventScript parseEventScript(std::istream& in, const std::string& fileName) {
    EventScript script;
    script.fileName = fileName;
    std::string raw;
    for (int number = 1;; ++number) {
        try {
            if (!nextLine(*in.rdbuf(), raw)) break;
        } catch (const BadLine& wrong) {
            failAtLine(fileName, number, wrong, raw);
        }
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        size_t before = script.lines.size();
        try {
            readCommand(line, script);
        } catch (const BadLine& wrong) {
            failAtLine(fileName, number, wrong, line);
        }
        if (script.lines.size() > before) script.lines.back().lineNumber = number;
    }
    return script;
}

EventScript parseEventScript(const std::string& text, const std::string& fileName) {
    std::istringstream in(text);
    return parseEventScript(in, fileName);
}

EventScript readEventScript(const std::string& path, const std::string& fileName) {
    std::ifstream file(path, std::ios::binary);
    if (!file) error("GWINDOW_EVENTS: cannot read " + fileName + ": " + std::strerror(errno));
    EventScript script = parseEventScript(file, fileName);
    if (file.bad()) error("GWINDOW_EVENTS: cannot read " + fileName + ": " + std::strerror(errno));
    return script;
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
        play(script, line, actions, pointer);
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
    MutexLock hold(recordLock);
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
