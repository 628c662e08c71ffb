/*
 * gintervaltimer.h - the two halves of the interval timer: its schedule
 * (gintervaltimer.cpp, free of the window toolkit), which counts ticks,
 * keeps generations and runs a thread of its own when it must, and the main
 * thread's kernel timer (gplatform-timer.cpp), which ticks for it while an
 * event loop runs on the main thread.
 *
 *     if (mainThreadTimerServes())
 *         runOnMainThread([=] { armMainThreadTimer(generation, firstDue, period); });
 *     ...                                 // each expiration, on the main thread:
 *     if (!TimerTicked(generation)) disarmMainThreadTimer();
 */
#ifndef SUPPORTLIB_PRIVATE_GINTERVALTIMER_H
#define SUPPORTLIB_PRIVATE_GINTERVALTIMER_H

#include <chrono>

namespace gintervaltimer {

using Milliseconds = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

/// One tick of the timer started as generation: posted only while that
/// timer is current, and counted. Returns whether the timer goes on. Any
/// thread.
bool TimerTicked(unsigned generation);

/// True when the main thread runs an event loop that the caller is not on
/// and the kernel gives the main thread's timer.
bool mainThreadTimerServes();

/// Arms the main thread's timer to tick for generation at firstDue (on the
/// steady clock) and then every period, never again when period is 0. A
/// firstDue already past expires at once, with the ticks it missed. Main
/// thread only.
void armMainThreadTimer(unsigned generation, TimePoint firstDue, Milliseconds period);

/// Disarms the main thread's timer. Main thread only.
void disarmMainThreadTimer();

}  // namespace gintervaltimer

#endif
