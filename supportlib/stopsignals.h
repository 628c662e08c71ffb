/*
 * stopsignals.h - a program stopped from outside (a grader's timeout: SIGTERM,
 * SIGINT or SIGHUP) keeps what it had written: standard output's buffer is
 * flushed and the caller's records are written (in plain mode the graphics
 * window's snapshot; in the console the application's end as at Quit)
 * before the process ends with the signal's status.
 *
 *     keepOutputOnStopSignals(writeGraphicsSnapshot);   // before Main
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_STOPSIGNALS_H
#define SUPPORTLIB_STOPSIGNALS_H

/// Installs handlers for SIGTERM, SIGINT and SIGHUP that only wake a thread
/// of their own (the handlers do nothing that is unsafe in a signal
/// handler). That thread flushes standard output (unless another thread
/// holds its lock for a second), calls atStop (when not null), then ends the
/// process by the same signal, with its default action. Call once, on the
/// main thread, before other threads start; does nothing more when called
/// again or when the pipe or the thread cannot be made.
void keepOutputOnStopSignals(void (*atStop)());

#endif
