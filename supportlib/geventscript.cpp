/*
 * geventscript.cpp - the event script's parser and player, and the record
 * of a person's input, in the script's grammar (see
 * private/geventscriptpriv.h). Free of the window toolkit.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | the script's thread      | a detached std::thread that plays the lines once         |
 * | the script's text        | checked whole when opened; read again as it plays, in    |
 * |                          | blocks of 64 KiB (pread), each line parsed in its turn   |
 * | a script read once       | a pipe or a device: copied to an unnamed temporary file  |
 * |                          | while it is checked                                      |
 * | wait, idle, snapshot     | scriptWaits and waitUntilProgramIdle (scriptclock.cpp);  |
 * |                          | a snapshot first waits as idle does                      |
 * | events after the end     | skipped, said once on the terminal's standard error      |
 * | the record               | a file descriptor, one write per line, under recordLock  |
 * | key lines                | postKeyStroke, as the window's keyboard posts            |
 * | runs of mouse, key lines | one EventBatch, ended by a wait, idle, snapshot or input |
 * | the record's clock       | the steady clock, waits rounded to the millisecond       |
 *
 * Shared state: the script, its descriptor and its actions, owned by the
 * script's thread (the descriptor is read with pread, so no offset is shared);
 * the record's descriptor and the time of its last line, under recordLock
 * (the main thread, which delivers a person's input, and any other).
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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

// What is wrong with a line, thrown while it is read and caught by the reader.
struct BadLine {
    std::string what;
};

// The words and the rest of one line.
class LineReader {
public:
    explicit LineReader(std::string_view line) : line(line) {}

    // The next word, "" at the end.
    std::string_view word() {
        skipBlanks();
        size_t start = at;
        while (at < line.size() && !isBlank(line[at])) ++at;
        return std::string_view(line.data() + start, at - start);
    }
    // The rest of the line after one blank that ends the command.
    std::string_view rest() {
        if (at < line.size()) ++at;
        return line.substr(at);
    }
    // A whole number (digits, a minus sign before them for a negative one),
    // or an error naming what it is. Read digit by digit, with no call, since
    // most lines are a command and two numbers.
    long number(const char* what) {
        skipBlanks();
        size_t start = at;
        bool negative = at < line.size() && line[at] == '-';
        if (negative) ++at;
        size_t digits = at;
        long value = 0;
        while (at < line.size() && isDigit(line[at]) && value <= kLargestNumber) {
            value = value * 10 + (line[at++] - '0');
        }
        bool whole =
            at > digits && value <= kLargestNumber && (at == line.size() || isBlank(line[at]));
        if (whole) return negative ? -value : value;
        while (at < line.size() && !isBlank(line[at])) ++at;
        if (at == start) throw BadLine{std::string("missing ") + what};
        throw BadLine{std::string(what) + " is not a whole number (" +
                      std::string(line.substr(start, at - start)) + ")"};
    }
    // Nothing more on the line, or an error.
    void end() {
        std::string_view extra = word();
        if (!extra.empty()) throw BadLine{"unexpected " + std::string(extra)};
    }

    static bool isBlank(char c) { return c == ' ' || c == '\t'; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

private:
    void skipBlanks() {
        while (at < line.size() && isBlank(line[at])) ++at;
    }
    std::string_view line;
    size_t at = 0;
};

void readPoint(LineReader& reader, int& x, int& y) {
    x = int(reader.number("x"));
    y = int(reader.number("y"));
}

void readDrag(LineReader& reader, ScriptLine& line) {
    readPoint(reader, line.x, line.y);
    readPoint(reader, line.x1, line.y1);
    std::string_view steps = reader.word();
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
size_t decodeUtf8(std::string_view text, size_t at, int& point) {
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
std::vector<int> codePoints(std::string_view text) {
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
KeyStroke keyNamed(std::string_view name) {
    if (name.empty()) throw BadLine{"missing key"};
    std::string text(name);
    if (strlib_private::equalsIgnoringAsciiCase(text, "space"))
        return {KeyStroke::Press, ' ', true};
    if (const SpecialKey* key = specialKeyNamed(text)) return {KeyStroke::Press, key->code};
    if (name.size() > 2 && name.compare(0, 2, "U+") == 0) {
        int code = 0;
        auto [end, failed] = std::from_chars(name.data() + 2, name.data() + name.size(), code, 16);
        if (failed == std::errc() && end == name.data() + name.size() && code > 0 &&
            code <= 0x10FFFF) {
            return {KeyStroke::Press, code};
        }
    }
    std::vector<int> points = codePoints(name);
    if (points.size() != 1) throw BadLine{"unknown key " + text};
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

// The press of the key of a character that a type line types.
KeyStroke pressOfTyped(int point) {
    return {KeyStroke::Press, point, point >= ' ' && point != 127};
}

// The text of a type line; throws BadLine.
std::string_view typedText(LineReader& reader) {
    std::string_view text = reader.rest();
    if (text.empty()) throw BadLine{"missing text"};
    codePoints(text);
    return text;
}

// The clock line; throws BadLine. Only the first command may be one, which
// the reader checks.
void readClock(LineReader& reader) {
    if (reader.word() != "script") throw BadLine{"the clock can only be script"};
    reader.end();
}

const struct {
    std::string_view name;
    ScriptCommand command;
} kCommands[] = {{"move", ScriptCommand::move},       {"press", ScriptCommand::press},
                 {"release", ScriptCommand::release}, {"click", ScriptCommand::click},
                 {"drag", ScriptCommand::drag},       {"key", ScriptCommand::key},
                 {"keydown", ScriptCommand::keydown}, {"keyup", ScriptCommand::keyup},
                 {"type", ScriptCommand::type},       {"wait", ScriptCommand::wait},
                 {"idle", ScriptCommand::idle},       {"snapshot", ScriptCommand::snapshot},
                 {"input", ScriptCommand::input},     {"clock", ScriptCommand::clock}};

ScriptCommand commandNamed(std::string_view name) {
    for (const auto& command : kCommands) {
        if (name.size() == command.name.size() &&
            std::equal(name.begin(), name.end(), command.name.begin())) {
            return command.command;
        }
    }
    throw BadLine{"unknown command " + std::string(name)};
}

// Reads the command of one line (not blank, not a comment) into line;
// throws BadLine.
void readCommand(std::string_view text, ScriptLine& line) {
    LineReader reader(text);
    line.command = commandNamed(reader.word());
    switch (line.command) {
        case ScriptCommand::move:
        case ScriptCommand::press:
        case ScriptCommand::release:
        case ScriptCommand::click:
            readPoint(reader, line.x, line.y);
            reader.end();
            break;
        case ScriptCommand::drag:
            readDrag(reader, line);
            break;
        case ScriptCommand::key:
        case ScriptCommand::keydown:
        case ScriptCommand::keyup:
            line.key = keyNamed(reader.word());
            reader.end();
            break;
        case ScriptCommand::type:
            line.text = typedText(reader);
            break;
        case ScriptCommand::wait:
            line.milliseconds = int(reader.number("the pause"));
            if (line.milliseconds < 0) throw BadLine{"the pause must not be negative"};
            reader.end();
            break;
        case ScriptCommand::idle:
            reader.end();
            break;
        case ScriptCommand::snapshot:
            line.text = reader.rest();
            if (line.text.empty()) throw BadLine{"missing file"};
            break;
        case ScriptCommand::input:
            line.text = reader.rest();
            break;
        case ScriptCommand::clock:
            readClock(reader);
            break;
    }
}

// The line without its leading blanks.
std::string_view trimmed(std::string_view line) {
    size_t start = 0;
    while (start < line.size() && LineReader::isBlank(line[start])) ++start;
    return line.substr(start);
}

// The longest line a script may have: a line is held whole while it is read.
const size_t kLongestLine = 1 << 20;

// How much a reader asks the file for at once, at most.
const size_t kReadSize = 1 << 16;

// A reader's buffer: a line of kLongestLine bytes and one more (which shows
// that a line is longer), its end, and the byte after a carriage return.
const size_t kBufferSize = kLongestLine + kReadSize;

// How much of a script's text a message shows, in bytes.
const size_t kShownBytes = 120;

// Text of a script for a message: control characters (but the tab), the C1
// controls and bytes that are not UTF-8 written as \xHH, so that a message
// never carries a terminal's escape sequence, and cut with "..." after
// kShownBytes bytes.
std::string shown(std::string_view text) {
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

std::string cannotRead(const std::string& fileName, int error) {
    return "GWINDOW_EVENTS: cannot read " + fileName + ": " + std::strerror(error);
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
           command != ScriptCommand::snapshot && command != ScriptCommand::input &&
           command != ScriptCommand::clock;
}

void typeText(const std::string& text) {
    for (int point : codePoints(text)) {
        KeyStroke press = pressOfTyped(point);
        postKeyStroke(press);
        postKeyStroke(releaseOf(press));
    }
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
        case ScriptCommand::key:
            postKeyStroke(line.key);
            postKeyStroke(releaseOf(line.key));
            break;
        case ScriptCommand::keydown:
            postKeyStroke(line.key);
            break;
        case ScriptCommand::keyup:
            postKeyStroke(releaseOf(line.key));
            break;
        case ScriptCommand::type:
            typeText(line.text);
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
        case ScriptCommand::clock:  // read at the start
            break;
    }
}

// How many lines the read-ahead parses into one chunk, at most, and how
// many bytes of text (type, input and snapshot lines) a chunk holds before
// it is handed over.
const size_t kChunkLines = 4096;
const size_t kChunkText = 1 << 20;

// How many chunks the read-ahead holds: one played, the others parsed ahead.
const unsigned kChunks = 3;

// A script's lines parsed on a thread of its own a chunk ahead of the
// player, so that parsing costs the player no time: the script then posts
// its events as fast as it did with every line parsed before it started.
// The chunks go round a ring of kChunks; a chunk belongs to the reading
// thread from when the player gives it back to when the reader hands it
// over, and to the player in between, which the two counts under aheadLock
// say.
class ReadAhead {
public:
    explicit ReadAhead(const EventScript& script) : reader(script.lines()) {
        for (Chunk& chunk : chunks) chunk.lines.resize(kChunkLines);
        thread = std::thread([this] { readAll(); });
    }
    ~ReadAhead() {
        {
            MutexLock hold(aheadLock);
            stopping = true;
        }
        changed.notify_all();
        thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The lines of a chunk: the first count of lines.
    struct Chunk {
        std::vector<ScriptLine> lines;
        size_t count = 0;
    };

    // The next chunk of lines, none after the last; the player gives it
    // back by taking the next.
    const Chunk& take() {
        MutexLock hold(aheadLock);
        if (taken) {
            ++played;
            changed.notify_all();
        }
        aheadLock.wait(changed, [this] {
            aheadLock.assertHeld();
            return handedOver > played || finished;
        });
        taken = handedOver > played;
        return taken ? chunks[played % kChunks] : none;
    }

    // Why the lines ended before the end of the file ("" when they did not).
    std::string failure() {
        MutexLock hold(aheadLock);
        return finished ? reader.failure() : "";
    }

private:
    // The reading thread: chunks until the end of the file.
    void readAll() {
        for (unsigned next = 0;; ++next) {
            {
                MutexLock hold(aheadLock);
                aheadLock.wait(changed, [this, next] {
                    aheadLock.assertHeld();
                    return next - played < kChunks || stopping;
                });
                if (stopping) return;
            }
            bool more = fill(chunks[next % kChunks]);
            MutexLock hold(aheadLock);
            if (more) ++handedOver;
            finished = !more;
            changed.notify_all();
            if (!more) return;
        }
    }

    // Parses the next lines into chunk; false when there were none.
    bool fill(Chunk& chunk) {
        size_t text = 0;
        chunk.count = 0;
        while (chunk.count < kChunkLines && text < kChunkText &&
               reader.next(chunk.lines[chunk.count])) {
            text += chunk.lines[chunk.count++].text.size();
        }
        return chunk.count > 0;
    }

    ScriptReader reader;  // the reading thread's
    Chunk chunks[kChunks];
    const Chunk none;
    Mutex aheadLock;
    std::condition_variable changed;
    unsigned handedOver SUPPORTLIB_GUARDED_BY(aheadLock) = 0;  // chunks filled
    unsigned played SUPPORTLIB_GUARDED_BY(aheadLock) = 0;      // chunks given back
    bool taken SUPPORTLIB_GUARDED_BY(aheadLock) = false;       // the player holds one
    bool finished SUPPORTLIB_GUARDED_BY(aheadLock) = false;    // no more chunks
    bool stopping SUPPORTLIB_GUARDED_BY(aheadLock) = false;    // the player has gone
    std::thread thread;
};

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

ScriptReader::ScriptReader(int fd, std::string fileName)
    : fd(fd), fileName(std::move(fileName)), positional(true), buffer(new char[kBufferSize]) {}

ScriptReader::ScriptReader(int fd, std::string fileName, int copyFd)
    : fd(fd),
      fileName(std::move(fileName)),
      copyFd(copyFd),
      positional(false),
      buffer(new char[kBufferSize]) {}

bool ScriptReader::next(ScriptLine& line) {
    std::string_view text;
    while (failed.empty() && nextText(text)) {
        std::string_view command = trimmed(text);
        if (command.empty() || command[0] == '#') continue;
        try {
            readCommand(command, line);
            if (line.command == ScriptCommand::clock && hadCommand) {
                throw BadLine{"the clock must be the first command"};
            }
        } catch (const BadLine& wrong) {
            fail(wrong.what, command);
            return false;
        }
        hadCommand = true;
        line.lineNumber = number;
        return true;
    }
    return false;
}

void ScriptReader::fail(const std::string& what, std::string_view line) {
    failed = "GWINDOW_EVENTS: " + fileName + ", line " + std::to_string(number) + ": " +
             shown(what) + ": " + shown(line);
}

// The next line into text, without its end (a line feed, a carriage return
// and a line feed, or a carriage return alone); false at the end of the
// file, or for a line longer than kLongestLine or a file that cannot be
// read, which fail.
bool ScriptReader::nextText(std::string_view& text) {
    for (;;) {
        const char* begin = buffer.get() + start;
        const char* stop = buffer.get() + filled;
        const char* end = begin;
        while (end < stop && *end != '\n' && *end != '\r') ++end;
        size_t length = size_t(end - begin);
        if (length > kLongestLine) {
            ++number;
            fail("a line longer than " + std::to_string(kLongestLine) + " bytes",
                 std::string_view(begin, kLongestLine));
            return false;
        }
        bool crBeforeMore = end + 1 == stop && *end == '\r' && !ended;
        if ((end < stop && !crBeforeMore) || (ended && length > 0)) {
            text = std::string_view(begin, length);
            start += length;
            if (end < stop) start += end + 1 < stop && end[0] == '\r' && end[1] == '\n' ? 2 : 1;
            ++number;
            return true;
        }
        if (ended || !readMore()) return false;
    }
}

// Moves the unread text to the buffer's start and reads more after it;
// false for a file that cannot be read (or copied), which fails.
bool ScriptReader::readMore() {
    std::memmove(buffer.get(), buffer.get() + start, filled - start);
    filled -= start;
    start = 0;
    size_t room = std::min(kReadSize, kBufferSize - filled);
    ssize_t got;
    do {
        got = positional ? pread(fd, buffer.get() + filled, room, offset)
                         : read(fd, buffer.get() + filled, room);
    } while (got < 0 && errno == EINTR);
    if (got < 0 || (copyFd >= 0 && !writeFully(copyFd, buffer.get() + filled, size_t(got)))) {
        failed = cannotRead(fileName, errno);
        return false;
    }
    filled += size_t(got);
    offset += got;
    ended = got == 0;
    return true;
}

EventScript::~EventScript() {
    if (fd >= 0) close(fd);
}

EventScript::EventScript(EventScript&& other) noexcept
    : fileName(std::move(other.fileName)),
      sendsInput(other.sendsInput),
      scriptTime(other.scriptTime),
      fd(std::exchange(other.fd, -1)) {}

namespace {

// Reads every line of the script through reader, keeping none, and notes
// what the start-up needs; errors: the reader's failure.
void check(EventScript& script, ScriptReader& reader) {
    ScriptLine line;
    bool first = true;
    while (reader.next(line)) {
        if (first && line.command == ScriptCommand::clock) script.scriptTime = true;
        if (line.command == ScriptCommand::input) script.sendsInput = true;
        first = false;
    }
    if (!reader.failure().empty()) error(reader.failure());
}

// A descriptor of an unnamed temporary file, opened for reading and
// writing; -1 when none can be made.
int temporaryFile() {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return -1;
    int fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    std::fclose(file);
    return fd;
}

}  // namespace

EventScript parseEventScript(const std::string& text, const std::string& fileName) {
    int fd = memfd_create("event script", MFD_CLOEXEC);
    if (fd < 0 || !writeFully(fd, text)) {
        int reason = errno;
        if (fd >= 0) close(fd);
        error(cannotRead(fileName, reason));
    }
    EventScript script(fd, fileName);
    ScriptReader reader = script.lines();
    check(script, reader);
    return script;
}

EventScript readEventScript(const std::string& path, const std::string& fileName) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) error(cannotRead(fileName, errno));
    struct stat file;
    if (fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
        EventScript script(fd, fileName);
        ScriptReader reader = script.lines();
        check(script, reader);
        return script;
    }
    // A pipe or a device, read once: copied as it is checked.
    EventScript source(fd, fileName);
    int copy = temporaryFile();
    if (copy < 0) error(cannotRead(fileName, errno));
    EventScript script(copy, fileName);
    ScriptReader reader(fd, fileName, copy);
    check(script, reader);
    return script;
}

void runEventScript(const EventScript& script, const ScriptActions& actions) {
    Pointer pointer(actions);
    std::optional<EventBatch> batch;
    bool saidIgnored = false;
    ReadAhead lines(script);
    for (const ReadAhead::Chunk* chunk = &lines.take(); chunk->count > 0; chunk = &lines.take()) {
        for (size_t i = 0; i < chunk->count; ++i) {
            const ScriptLine& line = chunk->lines[i];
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
    std::string failure = lines.failure();
    if (!failure.empty()) writeFully(gTerminalError, failure + "\n");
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
