/*
 * strlibpriv.h - for the library's own sources: the number readers behind
 * stringToInteger and stringToReal, which answer instead of failing, and
 * the one comparison of text that ignores ASCII case.
 */
#ifndef SUPPORTLIB_PRIVATE_STRLIBPRIV_H
#define SUPPORTLIB_PRIVATE_STRLIBPRIV_H

#include <string>
#include <string_view>

namespace strlib_private {

/// Sets value and returns true when str spells an int as stringToInteger
/// accepts it; otherwise returns false.
bool parseInteger(const std::string& str, int& value);

/// Sets value and returns true when str spells a double as stringToReal
/// accepts it; otherwise returns false.
bool parseReal(const std::string& str, double& value);

/// True when a and b are the same bytes but for the case of ASCII letters
/// (other bytes compare as they are, whatever the locale).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace strlib_private

#endif
