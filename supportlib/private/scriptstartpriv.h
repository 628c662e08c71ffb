/*
 * scriptstartpriv.h - where the event script (GWINDOW_EVENTS) and the record of
 * a person's input (GWINDOW_RECORD) meet the start-up: both files are opened
 * before anything runs, from the directory where the program was started,
 * and the script starts with the program, in either mode.
 *
 *     openEventScriptAndRecord();        // first thing in startupMain
 *     startScriptPlainly();              // plain mode, just before Main
 *     startScriptInConsole(gConsoleView); // console mode, before Main's thread
 *
 * This header is free of the window toolkit.
 */
#ifndef SUPPORTLIB_PRIVATE_SCRIPTSTARTPRIV_H
#define SUPPORTLIB_PRIVATE_SCRIPTSTARTPRIV_H

class ConsoleTextView;

/// Reads the script that GWINDOW_EVENTS names and opens the record that
/// GWINDOW_RECORD names (each when set and not empty; see recordPath in
/// records.h). Errors: those of readEventScript (private/geventscriptpriv.h),
/// which end the program before it runs; a record that cannot be opened is
/// reported as startEventRecord says.
void openEventScriptAndRecord();

/// Plain mode: tells the waits that no person can give input, and starts the
/// script when there is one. Its input lines go to standard input, which
/// then reads only from the script and ends with it; with a script, the C
/// and C++ streams read standard input through a function that lets the
/// script's idle see a read that waits. Its snapshot files are named from
/// the directory where the program was started.
void startScriptPlainly();

/// Console mode, on the main thread: starts the script when there is one,
/// its input lines typed into the console; and records the lines sent from
/// the console when there is a record. Call after the console exists.
void startScriptInConsole(ConsoleTextView* console);

#endif
