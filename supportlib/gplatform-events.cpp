// Scratch home of the event dispatch until it joins gplatform-mac.cpp.
#include <sys/timerfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "error.h"
#include "gevents.h"
#include "mainthread.h"
#include "private/geventspriv.h"
#include "queue.h"

// ---------------------------------------------------------------------------
// Events: the queue, the mouse handler and the interval timer
// ---------------------------------------------------------------------------
//
// The queue is guarded by eventQueueLock; a reader that finds it empty sets
// waitingForQueue under the lock and then waits on eventQueueSema outside it,
// and postEvent signals the semaphore when it finds the flag set, so no
// wake-up is lost. All of it is built during static initialisation, so
// posting and reading work before the first window.
//
// The interval timer's state (timerGeneration, timerCount, timerRunning) is
// guarded by timerLock. Every start and stop takes a new generation, and a
// tick is posted only while its generation is current, in the same holding
// of timerLock: no tick arrives after a stop or a restart returns. The
// ticks come from the main thread when the caller is another thread and an
// application exists (console mode: start and stop reach the timer through
// runOnMainThread, in the order called), otherwise from a thread of the
// timer's own (plain mode, no display). The main thread's timer is a kernel
// timer (timerfd) watched by the event loop: it keeps to the nanosecond
// schedule of start + k * period where the loop's own timers round to the
// millisecond, and it counts expirations, so a busy loop loses no tick.

namespace {

// A semaphore whose count is 0 or 1: a signal that finds it at 1 is lost.
class BinarySemaphore {
public:
    void signal() {
        {
            std::lock_guard<std::mutex> hold(lock);
            available = true;
        }
        ready.notify_one();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(lock);
        ready.wait(hold, [this] { return available; });
        available = false;
    }

private:
    std::mutex lock;
    std::condition_variable ready;
    bool available = false;
};

Queue<GEvent> eventQueue;
std::mutex eventQueueLock;
BinarySemaphore eventQueueSema;
bool waitingForQueue = false;
// The last mouse event the handler produced, for click recognition; main thread only.
GMouseEvent lastMouseEvent;

using Milliseconds = std::chrono::milliseconds;

std::mutex timerLock;
std::condition_variable timerWake;  // wakes the timer's own thread at a stop
unsigned timerGeneration = 0;
int timerCount = -1;
bool timerRunning = false;

// Where the running timer's ticks come from; touched under timerControlLock,
// which makes each start and stop one step.
enum class TimerHost { none, mainThread, ownThread };
std::mutex timerControlLock;
TimerHost timerHost = TimerHost::none;

// The main thread's timer: a kernel timer whose expirations wake the event
// loop through intervalTimer, and the generation it ticks for; main thread only.
QSocketNotifier* intervalTimer = nullptr;
unsigned armedGeneration = 0;

// The timer's own thread; joined when the program ends, before the queue goes.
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

bool isClick(GMouseEvent& e) {
    if (!lastMouseEvent) return false;
    if (lastMouseEvent.getEventType() != MOUSE_PRESSED) return false;
    if (e.getEventType() != MOUSE_RELEASED) return false;
    if (std::fabs(e.getX() - lastMouseEvent.getX()) >= 2) return false;
    if (std::fabs(e.getY() - lastMouseEvent.getY()) >= 2) return false;
    return e.getEventTime() - lastMouseEvent.getEventTime() < 500;
}

// Waits, with the lock held by hold, until the queue holds an event.
void waitUntilQueued(std::unique_lock<std::mutex>& hold) {
    while (eventQueue.isEmpty()) {
        waitingForQueue = true;
        hold.unlock();
        eventQueueSema.wait();
        hold.lock();
        waitingForQueue = false;
    }
}

// The blocking read of one class: events of other classes are dropped.
template <typename View>
void waitForEventOf(EventClassType eventClass, View& e) {
    while (true) {
        GEvent next;
        waitForEvent(next);
        if (next.getEventClass() == eventClass) {
            e = View(next);
            return;
        }
    }
}

// The non-blocking read of one class: drops events of other classes until one
// of the class is found or the queue is empty.
template <typename View>
bool getNextEventOf(EventClassType eventClass, View& e) {
    std::unique_lock<std::mutex> hold(eventQueueLock);
    while (!eventQueue.isEmpty()) {
        GEvent next = eventQueue.dequeue();
        if (next.getEventClass() == eventClass) {
            hold.unlock();
            e = View(next);
            return true;
        }
    }
    return false;
}

// The period of startIntervalTimer in whole milliseconds.
Milliseconds timerPeriod(double milliseconds) {
    if (std::isnan(milliseconds) || milliseconds < 0) error("startIntervalTimer: Illegal interval");
    double whole = std::min(std::round(milliseconds), 2147483647.0);
    if (milliseconds > 0 && whole < 1) whole = 1;
    return Milliseconds(long(whole));
}

// One tick of the timer started as `generation`, with timerLock held: posted
// only while that timer is current, and counted. Returns whether the timer
// goes on.
bool tickWhileLocked(unsigned generation) {
    if (generation != timerGeneration) return false;
    postEvent(GTimerEvent(TIMER_TICKED));
    if (timerCount > 0) --timerCount;
    if (timerCount != 0) return true;
    ++timerGeneration;
    timerRunning = false;
    return false;
}

// The action of the main thread's timer.
bool TimerTicked(unsigned generation) {
    std::lock_guard<std::mutex> hold(timerLock);
    return tickWhileLocked(generation);
}

// The kernel timer behind the main thread's timer, made once; -1 when the
// system refuses one.
int intervalTimerFd() {
    static int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    return fd;
}

timespec toTimespec(std::chrono::nanoseconds span) {
    timespec spec{};
    spec.tv_sec = time_t(span.count() / 1000000000);
    spec.tv_nsec = long(span.count() % 1000000000);
    return spec;
}

// Arms the kernel timer to expire after firstIn and then every period (never
// again when period is 0); a firstIn of 0 disarms it.
void setIntervalTimerFd(std::chrono::nanoseconds firstIn, Milliseconds period) {
    itimerspec when{};
    when.it_value = toTimespec(firstIn);
    when.it_interval = toTimespec(period);
    timerfd_settime(intervalTimerFd(), 0, &when, nullptr);
}

void disarmMainThreadTimer() { setIntervalTimerFd(std::chrono::nanoseconds(0), Milliseconds(0)); }

// One tick for every expiration since the last, while the timer goes on.
void intervalTimerExpired() {
    std::uint64_t expirations = 0;
    if (read(intervalTimerFd(), &expirations, sizeof expirations) != sizeof expirations) return;
    for (std::uint64_t i = 0; i < expirations; ++i) {
        if (!TimerTicked(armedGeneration)) {
            disarmMainThreadTimer();
            return;
        }
    }
}

void armMainThreadTimer(unsigned generation, Milliseconds period) {
    if (intervalTimer == nullptr) {
        intervalTimer = new QSocketNotifier(intervalTimerFd(), QSocketNotifier::Read);
        QObject::connect(intervalTimer, &QSocketNotifier::activated, intervalTimerExpired);
    }
    armedGeneration = generation;
    // A first expiry of 0 would disarm the timer: a period of 0 expires at once.
    std::chrono::nanoseconds firstIn = period;
    setIntervalTimerFd(period.count() == 0 ? std::chrono::nanoseconds(1) : firstIn, period);
}

// The timer's own thread: a tick at every multiple of the period after the
// start, until its generation is no longer current.
void runTimerThread(unsigned generation, Milliseconds period) {
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> hold(timerLock);
    auto stopped = [generation] { return generation != timerGeneration; };
    while (!timerWake.wait_until(hold, next, stopped) && tickWhileLocked(generation)) {
        next += period;
    }
}

// True when the main thread runs an event loop that the caller is not on and
// the kernel gives the main thread's timer.
bool mainThreadTimerServes() {
    return QCoreApplication::instance() != nullptr && !isMainThread() && intervalTimerFd() >= 0;
}

// Ends whatever ticks the timer, with timerControlLock held.
void stopTimerHost() {
    {
        std::lock_guard<std::mutex> hold(timerLock);
        ++timerGeneration;
        timerRunning = false;
    }
    if (timerHost == TimerHost::mainThread) runOnMainThread(disarmMainThreadTimer);
    if (timerHost == TimerHost::ownThread) {
        timerWake.notify_all();
        timerThread.thread.join();
    }
    timerHost = TimerHost::none;
}

}  // namespace

void postEvent(GEvent e) {
    bool wake;
    {
        std::lock_guard<std::mutex> hold(eventQueueLock);
        eventQueue.enqueue(std::move(e));
        wake = waitingForQueue;
    }
    if (wake) eventQueueSema.signal();
}

void waitForEvent(GEvent& e) {
    std::unique_lock<std::mutex> hold(eventQueueLock);
    waitUntilQueued(hold);
    GEvent next = eventQueue.dequeue();
    hold.unlock();
    e = next;
}

void waitForEvent(GMouseEvent& e) { waitForEventOf(MOUSE_EVENT, e); }

void waitForEvent(GKeyEvent& e) { waitForEventOf(KEY_EVENT, e); }

void waitForEvent(GActionEvent& e) { waitForEventOf(ACTION_EVENT, e); }

void waitForEvent(GWindowEvent& e) { waitForEventOf(WINDOW_EVENT, e); }

void waitForClick() {
    GMouseEvent e;
    waitForClick(e);
}

void waitForClick(GMouseEvent& e) {
    do {
        waitForEvent(e);
    } while (e.getEventType() != MOUSE_CLICKED);
}

bool getNextEvent(GEvent& e) {
    std::unique_lock<std::mutex> hold(eventQueueLock);
    if (eventQueue.isEmpty()) return false;
    GEvent next = eventQueue.dequeue();
    hold.unlock();
    e = next;
    return true;
}

bool getNextEvent(GMouseEvent& e) { return getNextEventOf(MOUSE_EVENT, e); }

bool getNextEvent(GKeyEvent& e) { return getNextEventOf(KEY_EVENT, e); }

bool getNextEvent(GActionEvent& e) { return getNextEventOf(ACTION_EVENT, e); }

bool getNextEvent(GWindowEvent& e) { return getNextEventOf(WINDOW_EVENT, e); }

void startIntervalTimer(double milliseconds) { startIntervalTimer(milliseconds, -1); }

void startIntervalTimer(double milliseconds, int count) {
    Milliseconds period = timerPeriod(milliseconds);
    std::lock_guard<std::mutex> control(timerControlLock);
    stopTimerHost();
    unsigned generation;
    {
        std::lock_guard<std::mutex> hold(timerLock);
        timerCount = period.count() == 0 ? 0 : count;
        generation = ++timerGeneration;
        timerRunning = true;
    }
    if (mainThreadTimerServes()) {
        timerHost = TimerHost::mainThread;
        runOnMainThread([generation, period] { armMainThreadTimer(generation, period); });
    } else {
        timerHost = TimerHost::ownThread;
        timerThread.thread = std::thread(runTimerThread, generation, period);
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

void MouseEventHandler(int kind, double x, double y, bool insideContent) {
    bool known = kind == MOUSE_PRESSED || kind == MOUSE_RELEASED || kind == MOUSE_MOVED ||
                 kind == MOUSE_DRAGGED;
    if (!insideContent || !known) return;
    GMouseEvent e(MouseEventType(kind), nullptr, x, y);
    postEvent(e);
    if (isClick(e)) postEvent(GMouseEvent(MOUSE_CLICKED, nullptr, x, y));
    lastMouseEvent = e;
}
