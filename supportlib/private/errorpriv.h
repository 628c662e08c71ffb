/*
 * errorpriv.h - what the library's failure reports say about an exception.
 * Free of the window toolkit.
 *
 *     catch (...) { line = "Error: " + escapedExceptionMessage(); }
 */
#ifndef SUPPORTLIB_PRIVATE_ERRORPRIV_H
#define SUPPORTLIB_PRIVATE_ERRORPRIV_H

#include <string>

/// What the red line for the exception being handled says after "Error: ":
/// an ErrorException's message; for a thrown text (const char* or
/// std::string) "unexpected exception: " and the text; otherwise
/// "unexpected exception " and its type's readable name, then ": " and
/// what() when it is a std::exception. Call only while an exception is
/// handled (in a catch block or a terminate handler).
std::string escapedExceptionMessage();

#endif
