/*
 * mainwrapper.h - the console application frame.
 */
#ifndef SUPPORTLIB_MAINWRAPPER_H
#define SUPPORTLIB_MAINWRAPPER_H

/// Runs the program in console mode: sets up the application and runs
/// mainWrapper() for the user program. Called by startupMain().
void CustomApplicationMain(int argc, char** argv);

#endif
