/*
 * gplatform-timer.cpp - the interval timer's ticks on the main thread's
 * event loop (Qt 6): a kernel timer (timerfd) watched by the loop. The
 * schedule it keeps is gintervaltimer.cpp's.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | main thread's timer      | a timerfd on the monotonic clock, armed at an absolute   |
 * |                          | time, watched by a QSocketNotifier; made once            |
 *
 * The kernel timer keeps to the schedule to the nanosecond where the loop's
 * own timers round to the millisecond, and it counts expirations, so a busy
 * loop loses no tick.
 *
 * Shared state: intervalTimer and armedGeneration, confined to the main
 * thread (start and stop reach them through runOnMainThread).
 */
#include <sys/timerfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <ctime>

#include "mainthread.h"
#include "private/gintervaltimerpriv.h"

namespace gintervaltimer {
namespace {

// Main thread only.
QSocketNotifier* intervalTimer = nullptr;
unsigned armedGeneration = 0;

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

void disarmMainThreadTimer() {
    itimerspec never{};
    timerfd_settime(intervalTimerFd(), 0, &never, nullptr);
}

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

// The steady clock is the kernel's monotonic clock.
void armMainThreadTimer(unsigned generation, TimePoint firstDue, Period period) {
    if (intervalTimer == nullptr) {
        intervalTimer = new QSocketNotifier(intervalTimerFd(), QSocketNotifier::Read);
        QObject::connect(intervalTimer, &QSocketNotifier::activated, intervalTimerExpired);
    }
    armedGeneration = generation;
    itimerspec when{};
    when.it_value = toTimespec(firstDue.time_since_epoch());
    when.it_interval = toTimespec(period);
    timerfd_settime(intervalTimerFd(), TFD_TIMER_ABSTIME, &when, nullptr);
}

}  // namespace

// Only a thread beside the main thread's loop hands its timer over to it.
bool startMainThreadTicks(unsigned generation, TimePoint firstDue, Period period) {
    if (QCoreApplication::instance() == nullptr || isMainThread() || intervalTimerFd() < 0) {
        return false;
    }
    runOnMainThread(
        [generation, firstDue, period] { armMainThreadTimer(generation, firstDue, period); });
    return true;
}

void stopMainThreadTicks() { runOnMainThread(disarmMainThreadTimer); }

}  // namespace gintervaltimer
