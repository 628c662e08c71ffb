/*
 * scriptclock.cpp - what the program waits for, and the script clock (see
 * private/scriptclockpriv.h). Free of the window toolkit.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | the waiting parties      | the program (a pause, a read of standard input, an event |
 * |                          | wait, its end), the script (a wait or idle line, its     |
 * |                          | end) and the interval timer's thread, each a state under |
 * |                          | the event queue's lock; one condition variable wakes     |
 * | real time                | pauses and wait lines sleep on the steady clock          |
 * | script time              | a number of milliseconds that moves only while every     |
 * |                          | party waits, to the earliest deadline; at one moment the |
 * |                          | script's lines come first, then the timer's tick, then   |
 * |                          | the program's pause ends                                 |
 *
 * settleLocked runs whenever a party starts to wait: it ends the script's
 * idle when the program waits for input, and under script time moves the
 * clock on and wakes the party whose deadline comes, one at a time, so that
 * what happens at one moment happens in the same order in every run.
 *
 * Shared state, all under the event queue's lock (eventQueueLock), touched
 * by the program's thread, the script's thread and the timer's thread; the
 * clock's time is kept beside the events' clock (gevents.cpp), written
 * under the lock and read with and without it.
 */
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <limits>

#include "private/lockorderpriv.h"
#include "private/scriptclockpriv.h"
#include "private/threadsafetypriv.h"

namespace {

enum class ScriptState { playing, waitingForTime, waitingForIdle, ended };

struct ClockState {
    std::condition_variable changed;  // waits with eventQueueLock
    // The program.
    bool pausing SUPPORTLIB_GUARDED_BY(eventQueueLock) = false;
    double pauseDeadline SUPPORTLIB_GUARDED_BY(eventQueueLock) = 0;
    int inputReaders SUPPORTLIB_GUARDED_BY(eventQueueLock) = 0;
    bool (*nothingToRead)() = nullptr;  // set once before the program starts
    std::atomic<bool> ended{false};     // written under the lock, also read without it
    // The script.
    ScriptState script SUPPORTLIB_GUARDED_BY(eventQueueLock) = ScriptState::playing;
    double scriptDeadline SUPPORTLIB_GUARDED_BY(eventQueueLock) = 0;
    // The interval timer's thread.
    int timers SUPPORTLIB_GUARDED_BY(eventQueueLock) = 0;  // threads expected or running
    // Of them, asleep in sleepUntil.
    int timersAsleep SUPPORTLIB_GUARDED_BY(eventQueueLock) = 0;
    double timerDeadline SUPPORTLIB_GUARDED_BY(eventQueueLock) = 0;
    bool timerReleased SUPPORTLIB_GUARDED_BY(eventQueueLock) = false;
};

ClockState& clockState() {
    static auto* made = new ClockState;
    return *made;
}

bool waitsForInputLocked(const ClockState& c) SUPPORTLIB_REQUIRES(eventQueueLock) {
    return c.inputReaders > 0 && c.nothingToRead != nullptr && c.nothingToRead();
}

// Whether the program has handled what it was given and waits for more.
bool programIdleLocked(const ClockState& c) SUPPORTLIB_REQUIRES(eventQueueLock) {
    if (c.ended || waitsForInputLocked(c)) return true;
    return eventQueueEmptyLocked() && (c.pausing || readerWaitsOnEmptyQueueLocked());
}

// Whether the program waits for anything: input, the end of a pause, or
// nothing more (it has ended).
bool programWaitsLocked(const ClockState& c) SUPPORTLIB_REQUIRES(eventQueueLock) {
    return c.ended || c.pausing || waitsForInputLocked(c) || readerWaitsOnEmptyQueueLocked();
}

bool everyoneWaitsLocked(const ClockState& c) SUPPORTLIB_REQUIRES(eventQueueLock) {
    return c.script != ScriptState::playing && c.timersAsleep == c.timers && programWaitsLocked(c);
}

// The earliest deadline of a waiting party, or infinity when none has one.
double nextDeadlineLocked(const ClockState& c) SUPPORTLIB_REQUIRES(eventQueueLock) {
    double next = std::numeric_limits<double>::infinity();
    if (c.script == ScriptState::waitingForTime) next = std::min(next, c.scriptDeadline);
    if (c.timers > 0) next = std::min(next, c.timerDeadline);
    if (c.pausing) next = std::min(next, c.pauseDeadline);
    return next;
}

// Wakes the first party that is due now, in the order script, timer,
// program; false when none is.
bool wakeDueLocked(ClockState& c) SUPPORTLIB_REQUIRES(eventQueueLock) {
    double now = scriptTimeNow();
    if (c.script == ScriptState::waitingForTime && c.scriptDeadline <= now) {
        c.script = ScriptState::playing;
    } else if (c.timers > 0 && c.timerDeadline <= now) {
        --c.timersAsleep;
        c.timerReleased = true;
    } else if (c.pausing && c.pauseDeadline <= now) {
        c.pausing = false;
    } else {
        return false;
    }
    c.changed.notify_all();
    return true;
}

// After a party has started to wait: ends the script's idle when the
// program is idle, and under script time, while every party waits, moves
// the clock on to the next deadline and wakes the one party due.
void settleLocked(ClockState& c) SUPPORTLIB_REQUIRES(eventQueueLock) {
    if (c.script == ScriptState::waitingForIdle && programIdleLocked(c)) {
        c.script = ScriptState::playing;
        c.changed.notify_all();
        return;
    }
    if (!scriptTimeIsOn() || !everyoneWaitsLocked(c)) return;
    if (wakeDueLocked(c)) return;
    double next = nextDeadlineLocked(c);
    if (next == std::numeric_limits<double>::infinity()) return;
    setScriptTimeNow(next);
    wakeDueLocked(c);
}

// Waits on the clock's condition until the script plays again.
void waitUntilScriptPlays(ClockState& c) SUPPORTLIB_REQUIRES(eventQueueLock) {
    eventQueueLock.wait(c.changed, [&c] {
        eventQueueLock.assertHeld();
        return c.script == ScriptState::playing;
    });
}

// Sleeps the whole time, also when a signal interrupts the sleep.
void sleepReally(long milliseconds) {
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

void pauseProgram(long milliseconds) {
    ClockState& c = clockState();
    MutexLock hold(eventQueueLock);
    c.pausing = true;
    if (!scriptTimeIsOn()) {
        settleLocked(c);
        hold.unlock();
        sleepReally(milliseconds);
        hold.lock();
        c.pausing = false;
        return;
    }
    c.pauseDeadline = scriptTimeNow() + double(milliseconds);
    settleLocked(c);
    eventQueueLock.wait(c.changed, [&c] {
        eventQueueLock.assertHeld();
        return !c.pausing;
    });
}

InputReadWait::InputReadWait() {
    ClockState& c = clockState();
    MutexLock hold(eventQueueLock);
    ++c.inputReaders;
    settleLocked(c);
}

InputReadWait::~InputReadWait() {
    MutexLock hold(eventQueueLock);
    --clockState().inputReaders;
}

void setInputCheck(bool (*nothingToRead)()) { clockState().nothingToRead = nothingToRead; }

void setProgramEnded() {
    ClockState& c = clockState();
    MutexLock hold(eventQueueLock);
    c.ended = true;
    settleLocked(c);
}

bool programHasEnded() { return clockState().ended; }

void pollAsInputWait(pollfd* fds, int count) {
    if (poll(fds, nfds_t(count), 0) > 0) return;
    InputReadWait waiting;
    while (poll(fds, nfds_t(count), -1) < 0 && errno == EINTR) {
    }
}

void waitUntilProgramIdle() {
    ClockState& c = clockState();
    MutexLock hold(eventQueueLock);
    if (programIdleLocked(c)) return;
    c.script = ScriptState::waitingForIdle;
    settleLocked(c);
    waitUntilScriptPlays(c);
}

void scriptWaits(long milliseconds) {
    ClockState& c = clockState();
    if (!scriptTimeIsOn()) {
        sleepReally(milliseconds);
        return;
    }
    MutexLock hold(eventQueueLock);
    c.script = ScriptState::waitingForTime;
    c.scriptDeadline = scriptTimeNow() + double(milliseconds);
    settleLocked(c);
    waitUntilScriptPlays(c);
}

void setScriptEndedForClock() {
    ClockState& c = clockState();
    MutexLock hold(eventQueueLock);
    c.script = ScriptState::ended;
    settleLocked(c);
}

void programWaitBeganLocked() { settleLocked(clockState()); }

void expectScriptTimer() {
    MutexLock hold(eventQueueLock);
    ++clockState().timers;
}

ScriptTimer::ScriptTimer() = default;

ScriptTimer::~ScriptTimer() {
    ClockState& c = clockState();
    MutexLock hold(eventQueueLock);
    --c.timers;
    settleLocked(c);
}

bool ScriptTimer::sleepUntil(double deadline, const std::atomic<bool>& cancelled) {
    ClockState& c = clockState();
    MutexLock hold(eventQueueLock);
    if (cancelled) return false;
    c.timerDeadline = deadline;
    c.timerReleased = false;
    ++c.timersAsleep;
    settleLocked(c);
    eventQueueLock.wait(c.changed, [&] {
        eventQueueLock.assertHeld();
        return c.timerReleased || cancelled;
    });
    if (!c.timerReleased) --c.timersAsleep;
    return c.timerReleased && !cancelled;
}

void wakeScriptTimer() {
    MutexLock hold(eventQueueLock);
    clockState().changed.notify_all();
}
