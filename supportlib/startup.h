// startup.h - how a program built on the library starts.
/**
 * @addtogroup start
 *
 * A user program supplies only
 *
 *     int Main() {
 *         cout << "hello, world" << endl;
 *         return 0;
 *     }
 *
 * and the library's default process entry (defaultmain.cpp) stores 1 in
 * _mainFlags and calls startupMain(). A program that writes its own main()
 * does the same two steps itself and the library's entry is not linked in.
 *
 * @{
 */
#ifndef SUPPORTLIB_STARTUP_H
#define SUPPORTLIB_STARTUP_H

/// The user program's entry, written by the user.
int Main();

/// 0 at load; the process entry stores 1 before anything else runs.
extern int _mainFlags;

// The library's own calls, left out of the reference.
/// @cond
/// Notes, before the program's objects at file scope are made, that main()
/// will call startupMain with these arguments (the library's default entry
/// does).
void expectStartupMain(int argc, char** argv);

/// True, with the arguments noted by expectStartupMain, while main() has not
/// yet started (_mainFlags is 0) in a program that will call startupMain.
bool startupMainAhead(int& argc, char**& argv);
/// @endcond

/// Chooses how Main runs: directly on this thread when the environment
/// variable NOCONSOLE exists (even empty), otherwise inside the console
/// window. Ends the process with status 0 when the program is done. Without
/// the console an exception escaping Main is written as in the console (see
/// reportEscapedException in crashreport.h) and ends the process with
/// status 1.
[[noreturn]] void startupMain(int argc, char** argv);

// The library's own calls, left out of the reference.
/// @cond
/// Makes errors catchable and calls Main, returning its result. An
/// ErrorException escaping Main is written as "Error: " + message on
/// standard error, sets gErrorEscapedMain and gives 1; other exceptions pass
/// through.
int mainWrapper();

/// False until mainWrapper() has caught an ErrorException that escaped Main;
/// the console then ends with exit status 1.
extern bool gErrorEscapedMain;
/// @endcond
/// @}

#endif
