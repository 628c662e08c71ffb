/*
 * exithandlers.h - the program's own exit-time handlers (its atexit
 * handlers and the destructors of its static objects), run where the
 * console still shows what they print: on Main's thread as Main returns,
 * before the finish line.
 *
 * The library's own objects with a destructor register it under a handle
 * of the library's own (the build renames their calls of __cxa_atexit, see
 * supportlib/CMakeLists.txt), so that the program's handlers run alone and
 * leave whole what the window's thread and the library's other threads
 * still use; exit() destroys the library's objects in their turn as usual:
 *
 *     int status = runMain();
 *     if (!claimReturnFromMain()) stopHereForGood();
 *     runProgramsExitHandlers();  // through runExitTimeHandlersOfMain
 *     std::cout << kFinishLine << std::flush;
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_EXITHANDLERS_H
#define SUPPORTLIB_EXITHANDLERS_H

/// Runs on the calling thread, in the order exit() would (the last
/// registered first), the exit-time handlers that the program's own code
/// registered: its atexit handlers and the destructors of its static
/// objects, also those registered meanwhile. Each runs once: exit() later
/// runs only those of the library and of the shared libraries. (The
/// library's atexit registers the program's handlers under the executable's
/// handle, also in a program built without position-independent code.)
void runProgramsExitHandlers();

#endif
