/*
 * mainwrapper.h - the console application frame.
 *
 * startupMain() (startup.h) calls CustomApplicationMain() in console mode;
 * the console settings (console.h) reach the window through
 * mmSetConsoleProps(), and the graphics window moves the console with
 * CocoaConsoleResize(). This header is free of the window toolkit.
 */
#ifndef SUPPORTLIB_MAINWRAPPER_H
#define SUPPORTLIB_MAINWRAPPER_H

class ConsoleTextView;

/// The one console view; null until the console window exists, and for the
/// whole run in plain mode. Written once on the main thread before the
/// user program's thread starts.
extern ConsoleTextView* gConsoleView;

/// Runs the program in console mode: sets up the application and runs
/// mainWrapper() for the user program. Called by startupMain().
void CustomApplicationMain(int argc, char** argv);

/// Gives the console the fixed-pitch font at point size `size` and a content
/// area of width x height, keeping its top-left corner. Callable from any
/// thread; does nothing when there is no console.
void mmSetConsoleProps(int size, int width, int height);

#endif
