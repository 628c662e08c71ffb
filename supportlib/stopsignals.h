/*
 * stopsignals.h - a program stopped from outside (a grader's timeout:
 * SIGTERM, SIGINT or SIGHUP; kill with SIGALRM, SIGUSR1 or a real-time
 * signal) keeps what it had written: standard output's buffers are flushed
 * and the caller's records are written (in plain mode the graphics window's
 * snapshot; in the console the application's end as at Quit) before the
 * process ends with the signal's status.
 *
 *     keepOutputOnStopSignals(writeGraphicsSnapshot, false);   // before Main
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_STOPSIGNALS_H
#define SUPPORTLIB_STOPSIGNALS_H

/// Installs handlers for the signals whose default is to end the process and
/// that come from outside: SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1,
/// SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT,
/// and in the terminal SIGINT and the real-time signals, in the console
/// SIGPIPE and the real-time signals above SIGRTMIN (the console ignores
/// SIGINT and takes SIGRTMIN for itself), each unless it is ignored (as
/// nohup leaves SIGHUP) or handled already. The handlers only wake a thread of
/// their own (they do nothing that is unsafe in a signal handler). That
/// thread flushes standard output (unless another thread holds its lock for
/// a second) and the C++ streams' own buffers when they do not share it
/// (std::ios::sync_with_stdio(false)), calls atStop (when not null), then
/// ends the process by the same signal, with its default action. Call once,
/// on the main thread, before other threads start; does nothing more when
/// called again or when the pipe or the thread cannot be made.
void keepOutputOnStopSignals(void (*atStop)(), bool console);

#endif
