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
 * Shared state, all under the event queue's lock (eventQueueMutex), touched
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

#include "private/scriptclockpriv.h"

namespace {

enum class ScriptState { playing, waitingForTime, waitingForIdle, ended };

struct ClockState {
    std::condition_variable changed;
    // The program.
    bool pausing = false;
    double pauseDeadline = 0;
    int inputReaders = 0;
    bool (*nothingToRead)() = nullptr;  // set once before the program starts
    std::atomic<bool> ended{false};     // also read without the lock
    // The script.
    ScriptState script = ScriptState::playing;
    double scriptDeadline = 0;
    // The interval timer's thread.
    int timers = 0;        // threads expected or running
    int timersAsleep = 0;  // of them, asleep in sleepUntil
    double timerDeadline = 0;
    bool timerReleased = false;
};

ClockState& clockState() {
    static auto* made = new ClockState;
    return *made;
}

bool waitsForInputLocked(const ClockState& c) {
    return c.inputReaders > 0 && c.nothingToRead != nullptr && c.nothingToRead();
}

// Whether the program has handled what it was given and waits for more.
bool programIdleLocked(const ClockState& c) {
    if (c.ended || waitsForInputLocked(c)) return true;
    return eventQueueEmptyLocked() && (c.pausing || readerWaitsOnEmptyQueueLocked());
}

// Whether the program waits for anything: input, the end of a pause, or
// nothing more (it has ended).
bool programWaitsLocked(const ClockState& c) {
    return c.ended || c.pausing || waitsForInputLocked(c) || readerWaitsOnEmptyQueueLocked();
}

bool everyoneWaitsLocked(const ClockState& c) {
    return c.script != ScriptState::playing && c.timersAsleep == c.timers && programWaitsLocked(c);
}

// The earliest deadline of a waiting party, or infinity when none has one.
double nextDeadlineLocked(const ClockState& c) {
    double next = std::numeric_limits<double>::infinity();
    if (c.script == ScriptState::waitingForTime) next = std::min(next, c.scriptDeadline);
    if (c.timers > 0) next = std::min(next, c.timerDeadline);
    if (c.pausing) next = std::min(next, c.pauseDeadline);
    return next;
}

// Wakes the first party that is due now, in the order script, timer,
// program; false when none is.
bool wakeDueLocked(ClockState& c) {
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
void settleLocked(ClockState& c) {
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

using Hold = std::unique_lock<std::mutex>;

// Sleeps the whole time, also when a signal interrupts the sleep.
void sleepReally(long milliseconds) {
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace

void pauseProgram(long milliseconds) {
    ClockState& c = clockState();
    Hold hold(eventQueueMutex());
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
    c.changed.wait(hold, [&c] { return !c.pausing; });
}

InputReadWait::InputReadWait() {
    ClockState& c = clockState();
    std::lock_guard<std::mutex> hold(eventQueueMutex());
    ++c.inputReaders;
    settleLocked(c);
}

InputReadWait::~InputReadWait() {
    std::lock_guard<std::mutex> hold(eventQueueMutex());
    --clockState().inputReaders;
}

void setInputCheck(bool (*nothingToRead)()) { clockState().nothingToRead = nothingToRead; }

void setProgramEnded() {
    ClockState& c = clockState();
    std::lock_guard<std::mutex> hold(eventQueueMutex());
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
    Hold hold(eventQueueMutex());
    if (programIdleLocked(c)) return;
    c.script = ScriptState::waitingForIdle;
    settleLocked(c);
    c.changed.wait(hold, [&c] { return c.script == ScriptState::playing; });
}

void scriptWaits(long milliseconds) {
    ClockState& c = clockState();
    if (!scriptTimeIsOn()) {
        sleepReally(milliseconds);
        return;
    }
    Hold hold(eventQueueMutex());
    c.script = ScriptState::waitingForTime;
    c.scriptDeadline = scriptTimeNow() + double(milliseconds);
    settleLocked(c);
    c.changed.wait(hold, [&c] { return c.script == ScriptState::playing; });
}

void setScriptEndedForClock() {
    ClockState& c = clockState();
    std::lock_guard<std::mutex> hold(eventQueueMutex());
    c.script = ScriptState::ended;
    settleLocked(c);
}

void programWaitBeganLocked() { settleLocked(clockState()); }

void expectScriptTimer() {
    std::lock_guard<std::mutex> hold(eventQueueMutex());
    ++clockState().timers;
}

ScriptTimer::ScriptTimer() = default;

ScriptTimer::~ScriptTimer() {
    ClockState& c = clockState();
    std::lock_guard<std::mutex> hold(eventQueueMutex());
    --c.timers;
    settleLocked(c);
}

bool ScriptTimer::sleepUntil(double deadline, const std::atomic<bool>& cancelled) {
    ClockState& c = clockState();
    Hold hold(eventQueueMutex());
    if (cancelled) return false;
    c.timerDeadline = deadline;
    c.timerReleased = false;
    ++c.timersAsleep;
    settleLocked(c);
    c.changed.wait(hold, [&] { return c.timerReleased || cancelled; });
    if (!c.timerReleased) --c.timersAsleep;
    return c.timerReleased && !cancelled;
}

void wakeScriptTimer() {
    std::lock_guard<std::mutex> hold(eventQueueMutex());
    clockState().changed.notify_all();
}
