/*
 * mainthread.h - calls and timers that run on the main thread's event loop,
 * for the parts of the library that the user program's thread drives but
 * whose windows belong to the main thread. Free of the window toolkit.
 *
 *     runOnMainThread([] { showTheWindow(); });
 *     MainThreadTimer flush([] { copyTheBufferOnscreen(); });
 *     flush.start(0);       // fires once, soon; more starts before it fires
 *                           // still give one firing
 *     MainThreadTimer tick(onTick);
 *     tick.start(0.5, 0.5); // every half second until tick.stop()
 *
 * Without a running application (plain mode) calls and timers are dropped.
 */
#ifndef SUPPORTLIB_MAINTHREAD_H
#define SUPPORTLIB_MAINTHREAD_H

#include <functional>
#include <memory>

/// Queues call to run on the main thread's event loop, after the calls
/// queued before it; returns at once, from any thread. Dropped when no
/// application exists.
void runOnMainThread(std::function<void()> call);

/// True on the thread that runs the application's event loop.
bool isMainThread();

/// A timer whose callback runs on the main thread. Its methods may be
/// called from any thread; destroy it on the main thread, or once it is
/// stopped and its callback can no longer be running.
class MainThreadTimer {
public:
    /// A stopped timer that will run callback.
    explicit MainThreadTimer(std::function<void()> callback);
    ~MainThreadTimer();
    MainThreadTimer(const MainThreadTimer&) = delete;
    MainThreadTimer& operator=(const MainThreadTimer&) = delete;

    /// Arms the timer anew: the first firing comes after delaySeconds, then
    /// one every intervalSeconds (at least a millisecond apart), or none
    /// when the interval is 0 or less.
    /// Negative delays count as 0.
    void start(double delaySeconds, double intervalSeconds = 0);
    /// Disarms the timer; a firing already queued does not run.
    void stop();

private:
    struct State;
    std::shared_ptr<State> state;
};

#endif
