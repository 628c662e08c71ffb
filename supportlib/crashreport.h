/*
 * crashreport.h - how the console notices and reports a user program that
 * ends otherwise than by returning from Main: a fatal signal (a null
 * pointer, an infinite recursion, abort) or an exception escaping on any of
 * its threads, or exit() called on one of them; how the main thread reports
 * its own crash; and how the thread that runs Main is stopped.
 *
 * On the main thread, before the program's threads start:
 *
 *     watchProgramEnds({wakeWriteEnd, terminalStderr, transcriptFd, outputReadEnd,
 *                       errorReadEnd, bytesInHand});
 *
 * on the thread that runs Main:
 *
 *     catchCrashesOnThisThread();
 *     try { mainWrapper(); } catch (...) { reportEscapedException(); }
 *     if (!claimReturnFromMain()) stopHereForGood();
 *     runExitTimeHandlersOfMain();
 *
 * and on the main thread, once a byte arrives on the wake pipe:
 *
 *     ProgramEnd end = programEnd();
 *     stopWatchedThread();
 *     noteEndShowing(false);
 *     if (end.kind == ProgramEnd::Crashed) showInRed(crashLine(end.value));
 *     noteEndShowing(true);
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_CRASHREPORT_H
#define SUPPORTLIB_CRASHREPORT_H

#include <cstddef>
#include <string>

/// How the program ended; the first end on any of its threads counts.
struct ProgramEnd {
    enum Kind {
        Running,   ///< not ended yet
        Returned,  ///< Main returned (claimReturnFromMain)
        Crashed,   ///< a fatal signal on a thread of the program; value: the signal
        Threw,     ///< an exception escaped a thread other than Main's
        Exited,    ///< exit() on a thread of the program; value: the status given
    };
    Kind kind = Running;
    int value = 0;

    /// The process's exit status for this end: 128 + the signal for a
    /// crash, 1 for an escaped exception, the status given to exit() (its
    /// low byte), and 0 otherwise.
    int exitStatus() const;
};

/// The console's descriptors that a program's end reaches: the main thread's
/// wake pipe (written), the terminal's standard error, the transcript (-1
/// for none), the console's read ends of the output and error pipes, and
/// what the console has read from them but not recorded yet (see
/// ConsoleTextView::bytesInHand), and whether the console's text taken in
/// so far ends a line (see ConsoleTextView::takenInEndsLine); both callable
/// in a signal handler.
struct ConsoleEnds {
    int wake;
    int terminal;
    int transcript;
    int output;
    int error;
    size_t (*bytesInHand)(const char** bytes, bool* error);
    bool (*textEndsLine)();
};

/// Installs, for the whole process, handlers for the fatal signals SIGSEGV,
/// SIGBUS, SIGFPE, SIGILL and SIGABRT, for SIGRTMIN (see stopWatchedThread),
/// for std::terminate and for exit() (through the link option
/// --wrap=exit), and records the calling thread as the main thread. Then:
/// - on a thread other than the main one, a fatal signal, an exception
///   escaping it or a call of exit() ends the program (see programEnd): the
///   thread writes one byte to the wake pipe and stops for good, never to
///   run again, so the locks it may hold stay taken; an escaping exception
///   first writes its red line (reportEscapedException). Once the program
///   has ended, such a thread only stops. The first ending thread waits
///   while the main thread shows the end (noteEndShowing); should the main
///   thread take no step for 1.5 s (it waits, say, for the heap's lock that
///   a crash inside malloc left taken), that thread writes what the console
///   had in hand and what the pipes still hold into the transcript (error output also to the
///   terminal), then a crash's red line to both, and ends the process with ProgramEnd's exit
///   status.
/// - on the main thread, where the window can no longer be drawn, a fatal
///   signal or an escaping exception records what the console had not
///   taken in into the transcript (as above), writes its red line's text to
///   the terminal and, as an "error" line, to the transcript (there on a
///   line of its own when the console's text ends part-way through a
///   line), a crash then its
///   place (read on a thread that sleeps until then), and ends the process
///   with ProgramEnd's exit status; exit() ends the process as usual.
/// Every thread that the program starts (std::thread, pthread_create) has an
/// alternate signal stack, so that its stack overflow is caught too.
/// Call once, on the main thread; does nothing more when called again.
void watchProgramEnds(const ConsoleEnds& ends);

/// On the main thread, while it shows a program's end: one step forward
/// (false), or the end shown (true), for the ending thread that waits.
void noteEndShowing(bool shown);

/// For a program without the console (watchProgramEnds is not called): a
/// fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) on any thread
/// stops that thread, and a thread that sleeps until then writes, after what
/// standard output still holds, the crash line (crashLine) and the place of
/// the crash on the terminal's standard error (gTerminalError), then ends
/// the process by that signal. An exception that escapes a thread gives
/// "Error: " + escapedExceptionMessage() and its place when it is wanted
/// (wantedPlace) there, and ends the process with status 1, as one escaping
/// Main does. Gives
/// the calling thread an alternate signal stack, so that a stack overflow
/// there is reported too. Does nothing more when called again.
void reportCrashesWithoutConsole();

/// Before the program's objects at file scope are made: reportCrashesWithoutConsole,
/// so that a crash or an exception escaping one of their initialisers gives
/// its red line (and, for a program that runs in the console, its place) on
/// the terminal; an exception ends the program with status 1, a crash by
/// its signal. The console, once it starts, takes over.
void reportFailuresBeforeMain();

/// Marks the calling thread as the one that runs Main and gives it an
/// alternate signal stack of its own, so that a stack overflow there is
/// caught too. Call once, after watchProgramEnds.
void catchCrashesOnThisThread();

/// How the program has ended so far. Callable from any thread.
ProgramEnd programEnd();

/// Claims the program's end as a return from Main; false when it had already
/// ended otherwise (another thread crashed or called exit), and the caller
/// then stops with stopHereForGood(). Call on the thread that runs Main.
bool claimReturnFromMain();

/// On the thread that runs Main, once it has claimed the end (its return,
/// or an exit() there): the painter is called no more (endPainterCalls) and
/// the program's exit-time handlers run (runProgramsExitHandlers, which the
/// console's window shows as they print). A crash, an escaping exception or
/// an exit() in one of them ends the program in its place, with its report
/// and status, as during Main.
void runExitTimeHandlersOfMain();

/// From now on stopWatchedThread stops the thread only where holdsLock()
/// (called on it, in a signal handler) is false: where it holds no lock
/// that the main thread needs.
void stopOnlyWithout(bool (*holdsLock)());

/// Stops the calling thread for good: it never runs again.
[[noreturn]] void stopHereForGood();

/// Stops the thread that runs Main for good where it is, as a crash would,
/// and returns once it has stopped, or after a second at most; at once when
/// it has returned from Main or stopped already, or was never marked. It
/// stops only where it can hold no lock that the main thread needs: in the
/// executable's own code (without the lock that stopOnlyWithout names) or
/// waiting in a system call. A write it was making does not return to it. An outside SIGRTMIN that
/// this did not ask for stops no thread. Call on another thread.
void stopWatchedThread();

/// The red line for a crash: "The program crashed: " and what the signal
/// means, for example "The program crashed: segmentation fault".
std::string crashLine(int signal);

/// Writes the red line for the exception being handled, "Error: " +
/// escapedExceptionMessage() (private/errorpriv.h) and a newline, on
/// standard error in one write, after a newline when the last line shown is
/// open (see startRedLinesOnFreshLine): for an exception that escaped Main
/// or another function that the program runs. Call only while an exception
/// is handled.
void reportEscapedException();

/// Makes reportEscapedException ask endsLine() whether the text shown ends
/// a line, and start its red line with a newline when it does not. The
/// console sets it; without it red lines start where the text stands.
void startRedLinesOnFreshLine(bool (*endsLine)());

#endif
