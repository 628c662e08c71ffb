// input.h - reading answers from the user, asking again until one fits.
/**
 * @addtogroup input
 *
 * Each reader writes its prompt, reads one line of standard input and, when
 * the line is not an answer of its kind, writes one fixed line saying what
 * it wants and the prompt again, until an answer comes:
 *
 *     int age = readInteger("Age: ");
 *     double height = readReal("Height in metres: ");
 *     bool again = readYesOrNo("Play again? ");
 *     string name = readLine("Name: ");
 *
 * A session at the terminal:
 *
 *     Age: twenty
 *     Please enter an integer.
 *     Age: 20
 *
 * Bad answers never call error(), so the readers behave alike in the
 * console, without a screen, in plain mode (NOCONSOLE) and with the input
 * lines of an event script. When the input ends before an answer, the reader
 * calls error() with its name first ("readInteger: the input ended before an
 * answer"), which in plain mode ends the program with status 1.
 *
 * @{
 */
#ifndef SUPPORTLIB_INPUT_H
#define SUPPORTLIB_INPUT_H

#include <string>

/// Writes prompt and returns the next line of standard input, without its
/// newline. Calls error("readLine: the input ended before an answer") at the
/// end of the input.
std::string readLine(const std::string& prompt = "");

/// Writes prompt and reads lines until one holds an integer as
/// stringToInteger reads it (white space around it allowed), writing
/// "Please enter an integer." and the prompt again after any other line.
/// Calls error("readInteger: the input ended before an answer") at the end
/// of the input.
int readInteger(const std::string& prompt = "");

/// Writes prompt and reads lines until one holds a number as stringToReal
/// reads it, writing "Please enter a number." and the prompt again after any
/// other line. Calls error("readReal: the input ended before an answer") at
/// the end of the input.
double readReal(const std::string& prompt = "");

/// Writes prompt and reads lines until one says yes or no ("y", "yes", "n"
/// or "no" in any case, white space around it allowed), writing "Please
/// answer yes or no." and the prompt again after any other line; true for
/// yes. Calls error("readYesOrNo: the input ended before an answer") at the
/// end of the input.
bool readYesOrNo(const std::string& prompt = "");
/// @}

#endif
