/*
 * geventscriptpriv.h - input played from a script and a person's input recorded
 * as one: the script that GWINDOW_EVENTS names feeds the event queue (and
 * standard input) as if a person used the windows, and GWINDOW_RECORD
 * receives what a person does, in the same grammar. Free of the window
 * toolkit: what the lines do outside the event queue comes in through
 * ScriptActions.
 *
 *     EventScript script = parseEventScript(text, "clicks.txt");
 *     ScriptActions actions;
 *     actions.mouse = [](int kind, int x, int y) { ... };
 *     runEventScript(script, actions);  // or startEventScript, on a thread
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

#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "private/geventspriv.h"

/// What one script line asks for.
enum class ScriptCommand : unsigned char {
    move,
    press,
    release,
    click,
    drag,
    keys,
    wait,
    idle,
    snapshot,
    input
};

/// One command of a script, with its line for messages: a few numbers, so
/// that a script of millions of lines stays small in memory; the keys and
/// texts of its lines are kept beside them in the EventScript.
struct ScriptLine {
    ScriptCommand command = ScriptCommand::idle;
    int x = 0, y = 0;    // the point; a drag's start
    int x1 = 0, y1 = 0;  // a drag's end
    int steps = 0;       // a drag's moves
    int milliseconds = 0;
    int lineNumber = 0;
    int extra = -1;  // the index of its keys or its text in the script
};

/// A parsed script and the name it was read under.
struct EventScript {
    std::string fileName;
    std::deque<ScriptLine> lines;
    std::vector<std::vector<KeyStroke>> keys;  // what key, keydown, keyup and type give
    std::vector<std::string> texts;            // the files of snapshot, the lines of input
    bool sendsInput = false;                   // a line sends standard input
    bool scriptTime = false;                   // the script began with "clock script"

    /// The strokes of a key line.
    const std::vector<KeyStroke>& keysOf(const ScriptLine& line) const { return keys[line.extra]; }
    /// The file of a snapshot line, the text of an input line.
    const std::string& textOf(const ScriptLine& line) const { return texts[line.extra]; }
};

/// Parses a whole script. Lines end with a line feed, a carriage return and
/// a line feed, or a carriage return alone. Errors: "GWINDOW_EVENTS: " +
/// fileName + ", line N: " + what is wrong + ": " + the line, for the first
/// line that cannot be read (an unknown command, a missing, extra or
/// malformed argument, text that is not UTF-8, a line longer than 1 MiB, a
/// "clock" line after the first command), the line shown with its control
/// characters and bytes that are not UTF-8 written as \xHH and cut after
/// 120 bytes.
EventScript parseEventScript(const std::string& text, const std::string& fileName);

/// Reads the script from in, as parseEventScript parses a text.
EventScript parseEventScript(std::istream& in, const std::string& fileName);

/// Reads and parses the script file at path; fileName names it in messages.
/// Errors: "GWINDOW_EVENTS: cannot read " + fileName + ": " + the reason, and
/// those of parseEventScript.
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

/// Plays the script's lines in order on the calling thread and returns after
/// the last. Key lines go to postKeyStroke. Lines of events after the
/// program has ended (programHasEnded) are skipped, and the first of them
/// said on gTerminalError (records.h).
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
