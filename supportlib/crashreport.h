/*
 * crashreport.h - how the console reports a user program that fails: an
 * exception of a type other than ErrorException escaping Main, or a fatal
 * signal (a null pointer, an infinite recursion, abort) on its thread; and
 * how that thread is stopped when the application ends.
 *
 * On the user program's thread, before Main:
 *
 *     catchCrashesOnThisThread(wakeWriteEnd);
 *     try { mainWrapper(); }
 *     catch (...) { reportEscapedException(); }
 *
 * and on the main thread, once a byte arrives on the wake pipe:
 *
 *     showInRed(crashLine(crashSignal()));
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_CRASHREPORT_H
#define SUPPORTLIB_CRASHREPORT_H

#include <string>

/// Gives the calling thread an alternate signal stack of its own, so that a
/// stack overflow is caught too, and installs handlers for SIGSEGV, SIGBUS,
/// SIGFPE, SIGILL and SIGABRT, and one for SIGRTMIN, which
/// stopWatchedThread sends. When one of the first arrives on this thread, the
/// handler records it (see crashSignal), writes one byte to wakeFd and stops
/// the thread for good: it never runs again, so the locks it may hold stay
/// taken. The same signals on any other thread go to the handler that was
/// there before, which by default ends the process. Call once, on one
/// thread; does nothing more when called again.
void catchCrashesOnThisThread(int wakeFd);

/// The signal that stopped the watched thread, or 0 while it has not
/// crashed. Callable from any thread.
int crashSignal();

/// Tells that the watched thread has done its work and is about to end.
/// Call on that thread.
void markWatchedThreadEnded();

/// Stops the watched thread for good where it is, as a crash would, and
/// returns once it has stopped, or after a second at most; at once when the
/// thread has ended or crashed or was never watched. A write it was making
/// does not return to it. For the end of the application, so that nothing
/// the thread writes is missed. Call on another thread.
void stopWatchedThread();

/// The red line for a crash: "The program crashed: " and what the signal
/// means, for example "The program crashed: segmentation fault".
std::string crashLine(int signal);

/// What the red line for the exception being handled says after "Error: ":
/// an ErrorException's message; for a thrown text (const char* or
/// std::string) "unexpected exception: " and the text; otherwise
/// "unexpected exception " and its type's readable name, then ": " and
/// what() when it is a std::exception. Call only while an exception is
/// handled (in a catch block or a terminate handler).
std::string escapedExceptionMessage();

/// Writes the red line for the exception being handled, "Error: " +
/// escapedExceptionMessage() and a newline, on standard error in one write:
/// for an exception that escaped Main or another function that the program
/// runs. Call only while an exception is handled.
void reportEscapedException();

#endif
