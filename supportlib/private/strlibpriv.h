/*
 * strlibpriv.h - the number readers behind stringToInteger and stringToReal,
 * which answer instead of failing, for the library's own sources.
 */
#ifndef SUPPORTLIB_PRIVATE_STRLIBPRIV_H
#define SUPPORTLIB_PRIVATE_STRLIBPRIV_H

#include <string>

namespace strlib_private {

/// Sets value and returns true when str spells an int as stringToInteger
/// accepts it; otherwise returns false.
bool parseInteger(const std::string& str, int& value);

/// Sets value and returns true when str spells a double as stringToReal
/// accepts it; otherwise returns false.
bool parseReal(const std::string& str, double& value);

}  // namespace strlib_private

#endif
