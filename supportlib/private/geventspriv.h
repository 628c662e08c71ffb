/*
 * geventspriv.h - the event dispatch's entry points inside the platform
 * layer (gplatform-input.cpp, geventqueue.cpp, gintervaltimer.cpp), for the
 * graphics window's mouse and key hooks and for tests. Names the window toolkit's
 * widget class but needs none of its headers.
 *
 *     MouseEventHandler(MOUSE_PRESSED, 10, 10, true);
 *     MouseEventHandler(MOUSE_RELEASED, 11, 9, true);  // also posts MOUSE_CLICKED
 *     postKeyStroke({KeyStroke::Press, 'A', true});  // KEY_PRESSED, KEY_TYPED
 *     postKeyStroke({KeyStroke::Release, 'A'});      // KEY_RELEASED
 */
#ifndef SUPPORTLIB_PRIVATE_GEVENTSPRIV_H
#define SUPPORTLIB_PRIVATE_GEVENTSPRIV_H

#include <atomic>

#include "gevents.h"
#include "private/lockorderpriv.h"

class QWidget;

/// The window made last by a public GWindow constructor, null when it has
/// been destroyed or none was made: the window that the events carry.
/// Written on the user program's thread; the input handlers and the event
/// script read it on their threads.
extern std::atomic<GWindow*> currentWindow;

/// Makes the window's content report mouse moves without a button too and
/// hands its mouse notifications to MouseEventHandler; makes it take the
/// keyboard focus and turns its key notifications into postKeyStroke calls.
/// Main thread only.
void installInputHandlers(QWidget* content);

/// Turns one mouse notification of the graphics window into events: kind is
/// MOUSE_PRESSED, MOUSE_RELEASED, MOUSE_MOVED or MOUSE_DRAGGED, (x, y) the
/// position relative to the content's top-left corner in pixels. Posts the
/// event, and MOUSE_CLICKED after a release that completes a click; a
/// position outside the content (insideContent false) or another kind
/// produces nothing and leaves the click state alone. Any thread: the main
/// thread for the window's mouse, the event script's thread for its lines.
void MouseEventHandler(int kind, double x, double y, bool insideContent)
    SUPPORTLIB_EXCLUDES(eventQueueLock);

/// Posts e, then MOUSE_CLICKED at the same place when e is a release that
/// completes a click with the mouse event posted before it (a press within
/// 2 pixels, less than 500 ms earlier), both in one step. Keeps e as that
/// event for the next call. Any thread.
void postMouseEvent(GMouseEvent e) SUPPORTLIB_EXCLUDES(eventQueueLock);

/// While it lives, makes the events of the input that its thread gives
/// (MouseEventHandler, postKeyStroke) in a queue of its own, without the
/// event queue's lock, and hands them over in order, the whole of them at
/// once: in place of the event queue when that is empty, else behind what it
/// holds, which is how a run of the event script's lines keeps ahead of a
/// program that reads as fast as it can. It hands them over when 512
/// or more are made and a reader has found the event queue empty since the
/// last hand-over (a reader that already waits when the batch begins
/// counts), when 65,536 are made, and when the outermost batch ends.
/// Each event carries the time at which it, or up to 63 events before it,
/// was made; the click rule holds among the batch's mouse events as if each
/// were posted alone, starting from the event queue's memory. An event made
/// elsewhere (postEvent, postMouseEvent) first has the batch's events posted
/// before it. Batches nest; the outermost hands over.
///
///     {
///         EventBatch batch;
///         for (...) MouseEventHandler(MOUSE_MOVED, x, y, true);
///     }  // every move is in the queue
class EventBatch {
public:
    EventBatch() SUPPORTLIB_EXCLUDES(eventQueueLock);
    ~EventBatch() SUPPORTLIB_EXCLUDES(eventQueueLock);
    EventBatch(const EventBatch&) = delete;
    EventBatch& operator=(const EventBatch&) = delete;
};

/// One key of the graphics window going down (an auto-repeat included) or
/// up, as the keyboard or a script gives it.
struct KeyStroke {
    enum Direction { Press, Release };
    Direction direction;
    int key;                      ///< the typed character's code point, or a SpecialKeyCode
    bool typesCharacter = false;  ///< a press of the key types the character `key`
};

/// The one place where a key stroke becomes events: a press posts
/// KEY_PRESSED, then KEY_TYPED when it types a character; a release posts
/// KEY_RELEASED. Each carries stroke.key, currentWindow and the time it is
/// posted. From any thread.
void postKeyStroke(const KeyStroke& stroke) SUPPORTLIB_EXCLUDES(eventQueueLock);
/// The time on the clock that stamps events: milliseconds of the monotonic
/// clock, so that the difference of two stamps is elapsed time; under script
/// time the script clock's (private/scriptclockpriv.h).
double eventClockNow();

/// Tells the waits that no person can give input (no window on a screen):
/// from now on a blocking read that finds the queue empty while neither the
/// interval timer nor the event script runs fails through error with "X: no
/// more input: the event script has ended" (X: waitForEvent or
/// waitForClick), or "...: no window on the screen and no event script"
/// when no script was given. For the start-up, in plain mode.
void setNoPersonGivesInput() SUPPORTLIB_EXCLUDES(eventQueueLock);

/// Marks the event script as running or ended; ending wakes a reader that
/// waits on the empty queue, so that it can fail as setNoPersonGivesInput
/// says.
void setEventScriptRunning(bool running) SUPPORTLIB_EXCLUDES(eventQueueLock);

/// How many readers wait in waitForEvent for the queue to hold an event.
int readersWaitingForEvents() SUPPORTLIB_EXCLUDES(eventQueueLock);

/// True while the interval timer runs: from its start until stopIntervalTimer
/// or its last counted tick. Takes the timer's lock, and so is never called
/// with the event queue's lock held.
bool intervalTimerRuns() SUPPORTLIB_EXCLUDES(gintervaltimer::timerLock, eventQueueLock);

#endif
