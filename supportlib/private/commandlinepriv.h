/*
 * commandlinepriv.h - how the start-up hands the command line to
 * commandLineArguments().
 */
#ifndef SUPPORTLIB_PRIVATE_COMMANDLINEPRIV_H
#define SUPPORTLIB_PRIVATE_COMMANDLINEPRIV_H

/// Keeps a copy of argv[1] to argv[argc - 1], unless a command line has been
/// kept already: the first one, taken before the window toolkit changes
/// argv, stays. Called by the start-up before any other thread runs.
void rememberCommandLine(int argc, char** argv);

#endif
