/*
 * geventscriptpriv.h - input played from a script and a person's input recorded
 * as one: the script that GWINDOW_EVENTS names feeds the event queue (and
 * standard input) as if a person used the windows, and GWINDOW_RECORD
 * receives what a person does, in the same grammar. Free of the window
 * toolkit: what the lines do outside the event queue comes in through
 * ScriptActions.
 *
 *     EventScript script = readEventScript("clicks.txt", "clicks.txt");
 *     ScriptActions actions;
 *     actions.mouse = [](int kind, int x, int y) { ... };
 *     runEventScript(script, actions);  // or startEventScript, on a thread
 *
 * A script is read twice: checked whole when it is opened, so that a line
 * that cannot be read stops the program before it runs, and then read again
 * line by line as it plays, so that its length costs no memory.
 *
 * One command per line; blank lines and lines whose first non-blank
 * character is '#' are skipped. Numbers are whole, optionally negative:
 *
 *     move X Y             MOUSE_MOVED, or MOUSE_DRAGGED while a button is down
 *     press X Y            MOUSE_PRESSED
 *     release X Y          MOUSE_RELEASED (and MOUSE_CLICKED by the click rule)
 *     click X Y            press and release at (X, Y)
 *     drag X0 Y0 X1 Y1 [N] press, N moves (default 10, at most 100000) along
 *                          the line, release
 *     key NAME             a key pressed and let go
 *     keydown NAME         a key pressed (again, for a key held down)
 *     keyup NAME           a key let go
 *     type TEXT            key for each character of TEXT
 *     wait MS              a pause of MS milliseconds
 *     idle                 a pause until the program waits for input (an event
 *                          with none queued, a pause with none queued, a line
 *                          of standard input with none there) or has ended
 *     snapshot FILE        the window's picture once the program is idle, as PNG
 *     input TEXT           TEXT and a newline to standard input
 *     clock script         (first command only) the program's time is the
 *                          script's: see private/scriptclockpriv.h
 *
 * A key's NAME is a character (UTF-8; "space" for the space bar), a special
 * key (Escape, Backspace, Tab, Return, Clear, Enter, Up, Down, Left, Right,
 * Help, Home, PageUp, PageDown, Delete, End, F1 to F15, case aside), or
 * U+ and the hexadecimal code of a key that types nothing (a control
 * character, as Ctrl+A gives).
 */
#ifndef SUPPORTLIB_PRIVATE_GEVENTSCRIPTPRIV_H
#define SUPPORTLIB_PRIVATE_GEVENTSCRIPTPRIV_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "private/geventspriv.h"

/// What one script line asks for.
enum class ScriptCommand : unsigned char {
    move,
    press,
    release,
    click,
    drag,
    key,
    keydown,
    keyup,
    type,
    wait,
    idle,
    snapshot,
    input,
    clock
};

/// One command of a script, with its line for messages.
struct ScriptLine {
    ScriptCommand command = ScriptCommand::idle;
    int x = 0, y = 0;    // the point; a drag's start
    int x1 = 0, y1 = 0;  // a drag's end
    int steps = 0;       // a drag's moves
    int milliseconds = 0;
    int lineNumber = 0;
    KeyStroke key;     // the press of the key of key, keydown and keyup
    std::string text;  // the text of type and input, the file of snapshot
};

/// Reads the commands of a script one line at a time, holding one block of
/// its text (at most a little more than its longest line).
class ScriptReader {
public:
    /// Reads the file open at fd from its start (with pread, which leaves
    /// the descriptor's offset alone); fileName names it in messages.
    ScriptReader(int fd, std::string fileName);
    /// Reads the file open at fd with read, from where it is, writing every
    /// byte read to copyFd as well (for a file that cannot be read twice).
    ScriptReader(int fd, std::string fileName, int copyFd);

    /// The next command into line (blank lines and comments skipped); false
    /// after the last, or at a line that cannot be read, and then failure()
    /// says why.
    bool next(ScriptLine& line);

    /// "" while every line could be read; else "GWINDOW_EVENTS: " +
    /// fileName + ", line N: " + what is wrong + ": " + the line, for a line
    /// that cannot be read (an unknown command, a missing, extra or
    /// malformed argument, text that is not UTF-8, a line longer than 1 MiB,
    /// a "clock" line after the first command), the line shown with its
    /// control characters and bytes that are not UTF-8 written as \xHH and
    /// cut after 120 bytes; or "GWINDOW_EVENTS: cannot read " + fileName +
    /// ": " + the reason, for a file that cannot be read (or copied).
    const std::string& failure() const { return failed; }

private:
    bool nextText(std::string_view& text);
    bool readMore();
    void fail(const std::string& what, std::string_view line);

    int fd;
    std::string fileName;
    int copyFd = -1;
    bool positional;       // pread from offset, else read
    long long offset = 0;  // of the next byte to read, for pread
    std::unique_ptr<char[]> buffer;
    size_t start = 0, filled = 0;  // the unread text is buffer[start, filled)
    bool ended = false;            // the file has no more bytes
    int number = 0;                // of the line last read
    bool hadCommand = false;       // a command came before this line
    std::string failed;
};

/// A script checked whole, to be played from its file: fileName names it
/// in messages. It owns the descriptor of the file (or of a copy of it).
class EventScript {
public:
    /// Takes the descriptor fd of the script's text.
    EventScript(int fd, std::string fileName) : fileName(std::move(fileName)), fd(fd) {}
    ~EventScript();
    EventScript(EventScript&& other) noexcept;
    EventScript(const EventScript&) = delete;
    EventScript& operator=(const EventScript&) = delete;
    EventScript& operator=(EventScript&&) = delete;

    /// A reader of the script's lines from its first.
    ScriptReader lines() const { return ScriptReader(fd, fileName); }

    std::string fileName;
    bool sendsInput = false;  // a line sends standard input
    bool scriptTime = false;  // the script began with "clock script"

private:
    int fd;
};

/// Checks a whole script given as text. Lines end with a line feed, a
/// carriage return and a line feed, or a carriage return alone. Errors:
/// ScriptReader::failure() for the first line that cannot be read (or for a
/// text that cannot be kept to be read again).
EventScript parseEventScript(const std::string& text, const std::string& fileName);

/// Opens and checks the script file at path; fileName names it in messages.
/// A file that cannot be read twice (a pipe) is copied to a temporary file
/// as it is checked. Errors: "GWINDOW_EVENTS: cannot read " + fileName +
/// ": " + the reason, and those of parseEventScript.
EventScript readEventScript(const std::string& path, const std::string& fileName);

/// What the lines do outside the event queue. Each may be empty, and then
/// its lines do nothing.
struct ScriptActions {
    /// A mouse notification: kind MOUSE_PRESSED, MOUSE_RELEASED, MOUSE_MOVED or
    /// MOUSE_DRAGGED at (x, y) of the content.
    std::function<void(int kind, int x, int y)> mouse;
    /// Writes the window's picture to the file named in the line.
    std::function<void(const std::string& file)> snapshot;
    /// Sends a line (without its newline) to standard input.
    std::function<void(const std::string& line)> input;
};

/// Plays the script's lines in order on the calling thread, reading each as
/// it comes, and returns after the last. Key lines go to postKeyStroke.
/// Lines of events after the program has ended (programHasEnded) are
/// skipped, and the first of them said on gTerminalError (records.h). A
/// line that can no longer be read (the file changed since it was checked)
/// is said there too, and ends the script.
void runEventScript(const EventScript& script, const ScriptActions& actions);

/// Marks the script as running for the event queue's waits, then plays it
/// on a thread of its own; at its end, calls finished (when given) and marks
/// it ended, which wakes a reader waiting on an empty queue. The thread owns
/// the script and the actions.
void startEventScript(EventScript script, ScriptActions actions, std::function<void()> finished);

// ---- Recording ----

/// Opens the record file at path, emptied. From then on the record
/// functions below write to it, each line flushed at once, with "wait MS"
/// before a line that comes one millisecond or more after the one before (or
/// after the opening). A file that cannot be opened or written is reported
/// once as an unwritable record (records.h), and nothing more is written.
void startEventRecord(const std::string& path);

/// Records a mouse notification of a person: a press ("press X Y"), a release
/// ("release X Y", also outside the content, so that a replay knows the
/// button is up) and a move or drag inside the content ("move X Y"). Nothing
/// without a record. Any thread.
void recordMouse(int kind, int x, int y, bool insideContent);

/// Records a key of a person going down ("keydown NAME") or up ("keyup
/// NAME"). Nothing without a record. Any thread.
void recordKey(const KeyStroke& stroke);

/// Records a line sent from the console ("input TEXT"). Nothing without a
/// record. Any thread.
void recordInputLine(const std::string& line);

#endif
