/**
 * commandline.h - the words that the program was started with.
 *
 * Main takes no parameters; it reads what followed the program's name on
 * its command line here:
 *
 *     // ./grades scores.txt 3
 *     int Main() {
 *         Vector<string> words = commandLineArguments();   // {"scores.txt", "3"}
 *         if (words.isEmpty()) error("Say which file to read.");
 *         ...
 *     }
 *
 * They are kept as the program got them when it started, before the window
 * toolkit takes its own options (such as -display) out of its copy, in the
 * console and without it alike.
 *
 * @file
 * @ingroup start
 */
#ifndef SUPPORTLIB_COMMANDLINE_H
#define SUPPORTLIB_COMMANDLINE_H

#include <string>

#include "vector.h"

/// The program's command-line arguments after its name, in order; empty when
/// there are none, and in a program with a main() of its own that does not
/// call startupMain.
Vector<std::string> commandLineArguments();

#endif
