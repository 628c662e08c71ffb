/*
 * gintervaltimerpriv.h - the two halves of the interval timer: its schedule
 * (gintervaltimer.cpp, free of the window toolkit), which counts ticks,
 * keeps generations and runs a thread of its own when it must, and the main
 * thread's kernel timer (gplatform-timer.cpp), which ticks for it while an
 * event loop runs on the main thread. The schedule, in the layer below,
 * reaches the kernel timer through the Host (private/hostpriv.h):
 *
 *     if (!host().startMainThreadTicks(generation, firstDue, period)) ...
 *     ...                                 // each expiration, on the main thread:
 *     if (!TimerTicked(generation)) ...   // the kernel timer stops
 */
#ifndef SUPPORTLIB_PRIVATE_GINTERVALTIMERPRIV_H
#define SUPPORTLIB_PRIVATE_GINTERVALTIMERPRIV_H

#include <chrono>

#include "private/lockorderpriv.h"

namespace gintervaltimer {

using Period = std::chrono::nanoseconds;
using TimePoint = std::chrono::steady_clock::time_point;

/// The shortest period of a running timer: a shorter positive period would
/// post ticks faster than any program can read them.
constexpr Period kShortestPeriod = std::chrono::microseconds(1);

/// The period of startIntervalTimer(milliseconds), exact to the nanosecond:
/// 0 for 0 (one tick), else at least kShortestPeriod and at most 2^31 - 1
/// ms. Fails with "startIntervalTimer: Illegal interval" for a negative
/// period or one that is not a number.
Period timerPeriod(double milliseconds);

/// One tick of the timer started as generation: posted only while that
/// timer is current, and counted. Returns whether the timer goes on. Any
/// thread.
bool TimerTicked(unsigned generation) SUPPORTLIB_EXCLUDES(timerLock, eventQueueLock);

/// When the main thread runs an event loop that the caller is not on and
/// the kernel gives the main thread's timer: has that loop tick for
/// generation at firstDue (on the steady clock) and then every period,
/// never again when period is 0, and returns true. A firstDue already past
/// expires at once, with the ticks it missed. False, doing nothing,
/// otherwise.
bool startMainThreadTicks(unsigned generation, TimePoint firstDue, Period period);

/// Ends the main thread's ticks (after those of calls made before).
void stopMainThreadTicks();

}  // namespace gintervaltimer

#endif
