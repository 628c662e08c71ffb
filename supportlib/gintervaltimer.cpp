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
 * |                          | returns                                                  |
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
#include "private/gintervaltimerpriv.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "error.h"
#include "gevents.h"
#include "private/geventspriv.h"
#include "private/hostpriv.h"

namespace gintervaltimer {
namespace {

std::mutex timerLock;
std::condition_variable timerWake;  // wakes the timer's own thread at a stop
unsigned timerGeneration = 0;       // under timerLock
int timerCount = -1;                // under timerLock
bool timerRunning = false;          // under timerLock

// Where the running timer's ticks come from.
enum class TimerHost { none, mainThread, ownThread };
std::mutex timerControlLock;
TimerHost timerHost = TimerHost::none;  // under timerControlLock

// The timer's own thread; joined when the program ends. Under
// timerControlLock.
struct TimerThread {
    std::thread thread;
    ~TimerThread() {
        {
            std::lock_guard<std::mutex> hold(timerLock);
            ++timerGeneration;
        }
        timerWake.notify_all();
        if (thread.joinable()) thread.join();
    }
} timerThread;

// TimerTicked with timerLock held.
bool tickWhileLocked(unsigned generation) {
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
    std::unique_lock<std::mutex> hold(timerLock);
    auto stopped = [generation] { return generation != timerGeneration; };
    while (!timerWake.wait_until(hold, next, stopped) && tickWhileLocked(generation)) {
        next += period;
    }
}

// Ends whatever ticks the timer, with timerControlLock held.
void stopTimerHost() {
    {
        std::lock_guard<std::mutex> hold(timerLock);
        ++timerGeneration;
        timerRunning = false;
    }
    if (timerHost == TimerHost::mainThread) host().stopMainThreadTicks();
    if (timerHost == TimerHost::ownThread) {
        timerWake.notify_all();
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
    std::lock_guard<std::mutex> hold(timerLock);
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
    std::lock_guard<std::mutex> control(timerControlLock);
    stopTimerHost();
    unsigned generation;
    {
        std::lock_guard<std::mutex> hold(timerLock);
        timerCount = period.count() == 0 ? 0 : count;
        generation = ++timerGeneration;
        timerRunning = true;
    }
    if (host().startMainThreadTicks(generation, firstDue, period)) {
        timerHost = TimerHost::mainThread;
    } else {
        timerHost = TimerHost::ownThread;
        timerThread.thread = std::thread(runTimerThread, generation, firstDue, period);
    }
}

void stopIntervalTimer() {
    std::lock_guard<std::mutex> control(timerControlLock);
    stopTimerHost();
}

bool intervalTimerRuns() {
    std::lock_guard<std::mutex> hold(timerLock);
    return timerRunning;
}
