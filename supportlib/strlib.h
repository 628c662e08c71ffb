// strlib.h - conversions between numbers and text, and a few string tests.
/**
 * @addtogroup strings
 *
 * Conversions use the "C" locale whatever the user's locale is, so their
 * text forms are the standard stream formats. The text-to-number
 * conversions accept surrounding white space and nothing else; any other
 * text before or after the number is reported through error():
 *
 *     int n = stringToInteger(" 42 ");        // 42
 *     string s = realToString(1234567);       // "1.23457E+06"
 *     stringToInteger("12abc");               // error: Illegal integer format
 *
 * Strings are byte strings: case tests and case changes touch only the
 * ASCII letters, and white space is space, tab, newline, vertical tab,
 * form feed and carriage return.
 *
 * @{
 */
#ifndef SUPPORTLIB_STRLIB_H
#define SUPPORTLIB_STRLIB_H

#include <string>

/// Decimal text of n, with a minus sign when negative: integerToString(-5) is "-5".
std::string integerToString(int n);

/// The int that str spells: optional white space, an optional + or -, decimal
/// digits, optional white space. Calls error("stringToInteger: Illegal integer
/// format (" + str + ")") for anything else or for a value outside the int range.
int stringToInteger(const std::string& str);

/// Text of d in general notation with 6 significant digits and an upper-case
/// exponent: 0.1 gives "0.1", 1234567 gives "1.23457E+06", -0.0 gives "-0".
std::string realToString(double d);

/// The double that str spells (an optional sign, digits with an optional
/// decimal point, an optional exponent), with optional surrounding white space. Calls
/// error("stringToReal: Illegal floating-point format (" + str + ")") otherwise.
double stringToReal(const std::string& str);

/// str with the letters a to z changed to upper case.
std::string toUpperCase(std::string str);

/// str with the letters A to Z changed to lower case.
std::string toLowerCase(std::string str);

/// True when s1 and s2 have the same length and the same bytes, ignoring ASCII case.
bool equalsIgnoreCase(const std::string& s1, const std::string& s2);

/// True when str begins with prefix (always true for an empty prefix).
bool startsWith(const std::string& str, const std::string& prefix);

/// True when str is not empty and its first byte is prefix.
bool startsWith(const std::string& str, char prefix);

/// True when str ends with suffix (always true for an empty suffix).
bool endsWith(const std::string& str, const std::string& suffix);

/// True when str is not empty and its last byte is suffix.
bool endsWith(const std::string& str, char suffix);

/// str without its leading and trailing white space.
std::string trim(const std::string& str);
/// @}

#endif
