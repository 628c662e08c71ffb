/*
 * scriptclockpriv.h - what the program waits for, and the clock of its
 * waits: the event script's idle and snapshot lines wait until the program
 * waits for input or has ended, and under script time (a script's
 * "clock script" line) the program's pauses, the interval timer, the events'
 * time stamps and the script's wait lines share one clock that moves only
 * while the program and the script both wait, straight to the next
 * deadline. Free of the window toolkit.
 *
 *     useScriptTime();                  // at start-up, before Main
 *     pauseProgram(16);                 // the program's pause(16)
 *     {
 *         InputReadWait waiting;        // a read of standard input that blocks
 *         poll(...);
 *     }
 *     waitUntilProgramIdle();           // the script's idle line
 *     scriptWaits(160);                 // the script's wait 160
 */
#ifndef SUPPORTLIB_PRIVATE_SCRIPTCLOCKPRIV_H
#define SUPPORTLIB_PRIVATE_SCRIPTCLOCKPRIV_H

#include <atomic>

#include "private/lockorderpriv.h"

struct pollfd;

// ---- Kept with the events' clock (gevents.cpp) ----

/// Makes the program's time the script's from now on: call once, before the
/// program starts and before any wait. Without it, time is real.
void useScriptTime();

/// True once useScriptTime has been called.
bool scriptTimeIsOn();

/// The script clock's time in milliseconds, from 0 at useScriptTime. Any
/// thread, without a lock.
double scriptTimeNow();

/// Moves the script clock to `milliseconds`. For this module, with the event
/// queue's lock held.
void setScriptTimeNow(double milliseconds) SUPPORTLIB_REQUIRES(eventQueueLock);

// ---- The waits (scriptclock.cpp) ----

/// The program's pause of `milliseconds` (at least 1): a sleep in real time,
/// or until the script clock reaches the deadline. Either way the program
/// counts as waiting meanwhile.
void pauseProgram(long milliseconds) SUPPORTLIB_EXCLUDES(eventQueueLock);

/// While it lives, the calling thread waits in a read of standard input
/// that found nothing to read; the program then counts as waiting for input
/// while nothingToRead() (set by setInputCheck) holds.
class InputReadWait {
public:
    InputReadWait() SUPPORTLIB_EXCLUDES(eventQueueLock);
    ~InputReadWait() SUPPORTLIB_EXCLUDES(eventQueueLock);
    InputReadWait(const InputReadWait&) = delete;
    InputReadWait& operator=(const InputReadWait&) = delete;
};

/// Returns once one of the descriptors is ready as poll says, waiting as an
/// InputReadWait when none is ready at once. For the reads of standard input.
void pollAsInputWait(pollfd* fds, int count);

/// Sets the test of whether standard input has nothing to read now (no
/// bytes, no end of input), which a read's InputReadWait relies on. Call at
/// start-up, before the program starts.
void setInputCheck(bool (*nothingToRead)());

/// Marks the program as ended (Main has returned, or it ended on one of its
/// threads): from then on it counts as waiting for good.
void setProgramEnded() SUPPORTLIB_EXCLUDES(eventQueueLock);

/// True once setProgramEnded has been called. Any thread, without a lock.
bool programHasEnded();

/// Returns once the program waits for input (an event wait on the empty
/// queue, a pause with the queue empty, a read of standard input with
/// nothing to read) or has ended; at once when it does so now. Under script
/// time the clock moves on meanwhile while the program pauses. For the event
/// script's idle and snapshot lines.
void waitUntilProgramIdle() SUPPORTLIB_EXCLUDES(eventQueueLock);

/// The script's wait line: a sleep in real time, or until the script clock
/// has moved on by `milliseconds`.
void scriptWaits(long milliseconds) SUPPORTLIB_EXCLUDES(eventQueueLock);

/// The script's end: under script time the script waits for good from now.
void setScriptEndedForClock() SUPPORTLIB_EXCLUDES(eventQueueLock);

/// For the interval timer's own thread under script time. While a
/// ScriptTimer lives, the clock waits for it whenever it is not asleep in
/// sleepUntil, so that each tick is posted at its moment.
class ScriptTimer {
public:
    ScriptTimer();
    ~ScriptTimer() SUPPORTLIB_EXCLUDES(eventQueueLock);
    ScriptTimer(const ScriptTimer&) = delete;
    ScriptTimer& operator=(const ScriptTimer&) = delete;
    /// Sleeps until the script clock reaches deadline (milliseconds) and
    /// returns true, or returns false as soon as cancelled is set (then
    /// wakeScriptTimer wakes it).
    bool sleepUntil(double deadline, const std::atomic<bool>& cancelled)
        SUPPORTLIB_EXCLUDES(eventQueueLock);
};

/// Counts a timer whose thread is about to start, so that the clock waits
/// for it from the start call on; its ScriptTimer takes the count over.
void expectScriptTimer() SUPPORTLIB_EXCLUDES(eventQueueLock);

/// Wakes a ScriptTimer's sleep to see that it has been cancelled.
void wakeScriptTimer() SUPPORTLIB_EXCLUDES(eventQueueLock);

// ---- Provided by the event queue (geventqueue.cpp) ----

// The event queue's lock, eventQueueLock (private/lockorderpriv.h), also
// guards what this header keeps.

/// Whether the queue is empty, and whether a reader waits on it while it is
/// empty.
bool eventQueueEmptyLocked() SUPPORTLIB_REQUIRES(eventQueueLock);
bool readerWaitsOnEmptyQueueLocked() SUPPORTLIB_REQUIRES(eventQueueLock);

/// A reader has started to wait on the empty queue. Called by the event
/// queue.
void programWaitBeganLocked() SUPPORTLIB_REQUIRES(eventQueueLock);

#endif
