/*
 * mainwrapper.h - the console application frame: the application with its
 * menus and the console window on the main thread, the user program on a
 * thread of its own, and the standard streams redirected into the console.
 *
 * startupMain() (startup.h) calls CustomApplicationMain() in console mode;
 * the console settings (console.h) reach the window through
 * mmSetConsoleProps() (private/consolepriv.h); the layers below reach the frame through the Host
 * that installFrameHost() installs (private/hostpriv.h):
 *
 *     CocoaConsoleResize(0, 100, 500, 250);
 *     TerminateApp();
 *
 * This header is free of the window toolkit.
 */
#ifndef SUPPORTLIB_MAINWRAPPER_H
#define SUPPORTLIB_MAINWRAPPER_H

#include <atomic>
#include <string>

class ConsoleTextView;

/// The one console view; null until the console window exists, and for the
/// whole run in plain mode. Written once on the main thread before the
/// user program's thread starts.
extern ConsoleTextView* gConsoleView;

/// Set on the main thread when the application terminates; a graphics call
/// that sees it, on any thread, ends the process.
extern std::atomic<bool> gAppTerminating;

/// The console's pipe ends: the input pipe's write end, the output pipe's
/// read end and the error pipe's read end; -1 before the console exists.
extern int gPipesToClose[3];

/// An event counter (eventfd) of the ends of input that the console gave
/// (Ctrl+D) and the program has not read yet; -1 before the console exists.
extern int gEndOfInput;

/// Runs the program in console mode: the application, its menus and the
/// console window on this (the main) thread and mainWrapper() on a new
/// thread. An exception escaping Main, or any other thread of the program,
/// shows as one red line (see reportEscapedException in crashreport.h); a
/// crash of any thread of the program but the main one shows, after all it
/// wrote, as "The program crashed: " + the signal's meaning; exit() on such
/// a thread ends the program as a return from Main with that status. The
/// finish line follows each of these, and the program's threads write
/// nothing more. A crash of the main thread writes its red line on the
/// terminal's standard error (gTerminalError, records.h) and into the
/// transcript and ends the process. When no display can be reached it
/// writes one line saying why on standard error and runs Main() in the
/// terminal by the console's rules: in the executable's folder, errors
/// catchable, an ErrorException escaping Main shown as in the console, the
/// failure places shown, and the process ends with the console's status
/// (0, or 1 when an exception escaped Main).
void CustomApplicationMain(int argc, char** argv);

/// Gives the console window (gConsoleView's) its menu bar: the application
/// menu "Tarsel Project" with "About Tarsel Project", "Hide " (Ctrl+H) and
/// "Quit " (Ctrl+Q), and the menu "Edit" with "Cut ", "Copy", "Paste" and
/// "Select All" (Ctrl+X, C, V, A). Call on the main thread, once.
void CreateMenus();

/// Replaces standard input, output and error with pipes to the view:
/// descriptors 0, 1 and 2 and the C and C++ streams on them. Standard
/// input then reads through patched_read, standard error writes through
/// patched_errwrite; standard output is line-buffered, as on a terminal, and
/// its first write after error output waits as patched_errwrite's does.
void ConnectConsoleToStdio(ConsoleTextView* view);

/// The read function of standard input in the console (cookie points to the
/// descriptor): brings the console forward with the keyboard, which it keeps
/// after the read until giveKeyboardBackAfterReads, and repaints the
/// graphics window; then returns the bytes the user has sent and the program not yet read, or
/// blocks for the next ones (normally one line), or an end of input from the
/// console (see gEndOfInput). Nothing sent is ever dropped. Returns the byte
/// count, 0 at end of input, -1 on error.
int patched_read(void* cookie, char* buf, int n);

/// The write function of standard error in the console (cookie points to the
/// descriptor): writes all n bytes. The first error write after standard
/// output first waits until the console has read that output (half a second at
/// most), so that the two show in the order they were written; errors that
/// follow errors go at once. Returns n, or -1 on error.
int patched_errwrite(void* cookie, const char* buf, int n);

/// True when the console's text ends a line (or is empty) once it has taken
/// in all that this thread wrote, standard output flushed first (on the main
/// thread, unless another thread holds standard output's buffer); true
/// without the console and when the console does not answer within a
/// second. A red line starts on a line of its own with it.
bool consoleEndsLine();

/// After reads of standard input took the keyboard for the console: gives
/// it back to the window that had it before (a graphics window), unless it
/// has gone to another window since. For when the program turns to its
/// graphics window; any thread; does nothing when no read took the keyboard.
void giveKeyboardBackAfterReads();

/// On the main thread with the console: shows line, a failure's red line
/// (with its newline), in red after all that the program wrote, on a line
/// of its own (see consoleEndsLine), and returns true. False, doing
/// nothing, on another thread or without the console.
bool showFailureInConsole(const std::string& line);

/// For a graphics window made before main() runs, by an object at file
/// scope, in a program that enters through the library's default main() and
/// runs in the console: makes the application and the console window now,
/// on the main thread, so that the window belongs to them and shows when
/// the console does. Does nothing otherwise (NOCONSOLE set, no display, or
/// main() already running), and the window is made as without a console.
void startApplicationAhead();

/// Ends the application, from any thread, and never returns. In the
/// console another thread than the main one flushes standard output, asks
/// the main thread and stops for good where it is. The main thread (and,
/// without the console, whichever thread calls) stops the user program's
/// thread where it is (after writing the graphics window's picture when
/// GWINDOW_SNAPSHOT names a file), marks termination, and, when the
/// environment variable CONSOLE_TRANSCRIPT names a file (the console's
/// record, appended to as text arrives), records what the pipes still hold
/// and the console's state (as also when the program finishes); then it
/// closes the console's pipe ends and ends the process at once, without the
/// console after flushing standard output. The exit status is 0 while the
/// program runs and after Main returned, 1 after an exception escaped, the
/// status given to exit(), and 128 + the signal number after a crash; 2
/// instead of 0 when a record could not be written (see records.h).
[[noreturn]] void TerminateApp();

/// Gives the console window the frame (x, y, width, height) in screen
/// coordinates with the origin at the bottom-left of the screen, y upwards,
/// title bar included. Callable from any thread; does nothing when there is
/// no console.
void CocoaConsoleResize(int x, int y, int width, int height);

/// Installs the frame's Host (private/hostpriv.h), through which the
/// layers below reach the console, the program's end and the main thread's
/// loop. Called at start-up; calling it again changes nothing.
void installFrameHost();

#endif
