/*
 * gintervaltimer.cpp - the interval timer's schedule, free of the window
 * toolkit: starting and stopping, the count of ticks, the generations, and
 * the thread of the timer's own.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | interval timer           | console mode: a kernel timer watched by the main         |
 * |                          | thread's event loop (gplatform-timer.cpp), started and   |
 * |                          | stopped there in the order called; no display or         |
 * |                          | NOCONSOLE: a thread of its own; no tick after a stop     |
 * |                          | returns; under script time a thread of its own that      |
 * |                          | sleeps on the script clock (scriptclock.cpp)             |
 * | periods                  | exact to the nanosecond, a positive period at least one  |
 * |                          | microsecond, at most 2^31 - 1 milliseconds               |
 *
 * Every start and stop takes a new generation, and a tick is posted only
 * while its generation is current, in the same holding of timerLock: no
 * tick arrives after a stop or a restart returns. The ticks come from the
 * main thread when the caller is another thread and an application exists
 * (console mode: start and stop reach the timer through the Host, which
 * runs them on the main thread in the order called), otherwise from a
 * thread of the timer's own (plain mode, no display). Either way the ticks
 * are due at call + k * period, counted from the start call, however late
 * the timer is armed.
 *
 * Shared state: timerGeneration, timerCount and timerRunning under
 * timerLock (the user program's thread, the main thread, the timer's own
 * thread); timerHost and timerThread under timerControlLock, which makes
 * each start and stop one step (whichever thread calls them). Order:
 * timerControlLock before timerLock.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <thread>

#include "error.h"
#include "gevents.h"
#include "private/geventspriv.h"
#include "private/gintervaltimerpriv.h"
#include "private/hostpriv.h"
#include "private/lockorderpriv.h"
#include "private/scriptclockpriv.h"
#include "private/threadsafetypriv.h"

namespace gintervaltimer {

Mutex timerControlLock;
Mutex timerLock;

namespace {

// Where the running timer's ticks come from: under script time a thread of
// the timer's own that sleeps on the script clock.
enum class TimerHost { none, mainThread, ownThread, scriptClock };
TimerHost timerHost SUPPORTLIB_GUARDED_BY(timerControlLock) = TimerHost::none;

std::condition_variable timerWake;  // wakes the timer's own thread at a stop
unsigned timerGeneration SUPPORTLIB_GUARDED_BY(timerLock) = 0;
int timerCount SUPPORTLIB_GUARDED_BY(timerLock) = -1;
bool timerRunning SUPPORTLIB_GUARDED_BY(timerLock) = false;

// Set to stop the timer's own thread under script time, which then wakes.
std::atomic<bool> scriptTimerCancelled{false};

// Wakes the timer's own thread, in either of its forms, to see that it is
// stopped.
void wakeTimerThread() {
    timerWake.notify_all();
    scriptTimerCancelled = true;
    wakeScriptTimer();
}

// The timer's own thread; joined when the program ends, when no other
// thread starts or stops the timer any more.
struct TimerThread {
    std::thread thread;
    ~TimerThread() {
        {
            MutexLock hold(timerLock);
            ++timerGeneration;
        }
        wakeTimerThread();
        if (thread.joinable()) thread.join();
    }
};
TimerThread timerThread SUPPORTLIB_GUARDED_BY(timerControlLock);

// TimerTicked with timerLock held.
bool tickWhileLocked(unsigned generation) SUPPORTLIB_REQUIRES(timerLock) {
    if (generation != timerGeneration) return false;
    postEvent(GTimerEvent(TIMER_TICKED));
    if (timerCount > 0) --timerCount;
    if (timerCount != 0) return true;
    ++timerGeneration;
    timerRunning = false;
    return false;
}

// The timer's own thread: a tick at firstDue and every period after it,
// until its generation is no longer current.
void runTimerThread(unsigned generation, TimePoint firstDue, Period period) {
    TimePoint next = firstDue;
    MutexLock hold(timerLock);
    auto stopped = [generation] {
        timerLock.assertHeld();
        return generation != timerGeneration;
    };
    while (!timerLock.waitUntil(timerWake, next, stopped) && tickWhileLocked(generation)) {
        next += period;
    }
}

// The timer's own thread under script time: a tick when the script clock
// reaches firstDue and every period after it (milliseconds), until it is
// stopped or has given its count.
void runScriptTimerThread(unsigned generation, double firstDue, double period) {
    ScriptTimer timer;
    for (double next = firstDue; timer.sleepUntil(next, scriptTimerCancelled); next += period) {
        if (!TimerTicked(generation)) return;
    }
}

// Ends whatever ticks the timer, with timerControlLock held.
void stopTimerHost() SUPPORTLIB_REQUIRES(timerControlLock) {
    {
        MutexLock hold(timerLock);
        ++timerGeneration;
        timerRunning = false;
    }
    if (timerHost == TimerHost::mainThread) host().stopMainThreadTicks();
    if (timerHost == TimerHost::ownThread || timerHost == TimerHost::scriptClock) {
        wakeTimerThread();
        timerThread.thread.join();
    }
    timerHost = TimerHost::none;
}

}  // namespace

Period timerPeriod(double milliseconds) {
    if (std::isnan(milliseconds) || milliseconds < 0) error("startIntervalTimer: Illegal interval");
    if (milliseconds == 0) return Period(0);
    double nanoseconds = std::round(std::min(milliseconds, 2147483647.0) * 1e6);
    return Period(std::max(std::int64_t(nanoseconds), kShortestPeriod.count()));
}

bool TimerTicked(unsigned generation) {
    MutexLock hold(timerLock);
    return tickWhileLocked(generation);
}

}  // namespace gintervaltimer

using namespace gintervaltimer;

void startIntervalTimer(double milliseconds) { startIntervalTimer(milliseconds, -1); }

void startIntervalTimer(double milliseconds, int count) {
    // The schedule counts from the call, whenever the timer is armed.
    TimePoint called = std::chrono::steady_clock::now();
    Period period = timerPeriod(milliseconds);
    TimePoint firstDue = called + period;
    MutexLock control(timerControlLock);
    stopTimerHost();
    unsigned generation;
    {
        MutexLock hold(timerLock);
        timerCount = period.count() == 0 ? 0 : count;
        generation = ++timerGeneration;
        timerRunning = true;
    }
    if (scriptTimeIsOn()) {
        timerHost = TimerHost::scriptClock;
        scriptTimerCancelled = false;
        expectScriptTimer();
        double milliseconds = std::chrono::duration<double, std::milli>(period).count();
        timerThread.thread = std::thread(runScriptTimerThread, generation,
                                         scriptTimeNow() + milliseconds, milliseconds);
    } else if (host().startMainThreadTicks(generation, firstDue, period)) {
        timerHost = TimerHost::mainThread;
    } else {
        timerHost = TimerHost::ownThread;
        timerThread.thread = std::thread(runTimerThread, generation, firstDue, period);
    }
}

void stopIntervalTimer() {
    MutexLock control(timerControlLock);
    stopTimerHost();
}

bool intervalTimerRuns() {
    MutexLock hold(timerLock);
    return timerRunning;
}
