#include "strlib.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

#include "error.h"
#include "private/strlibpriv.h"

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lowerByte(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

char upperByte(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Every white-space byte is at most a space: one test passes over the digits and signs.
const char* skipWhiteSpace(const char* p, const char* end) {
    while (p < end && static_cast<unsigned char>(*p) <= ' ' && isWhiteSpace(*p)) ++p;
    return p;
}

// The stream's value for a number that std::from_chars finds out of range:
// the C library's correctly rounded result, refused (as the stream refuses
// it) when it overflows to infinity and kept when it underflows.
bool convertOutOfRange(const char* start, const char* end, double& value) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::string text(start, end);
    value = strtod_l(text.c_str(), nullptr, cLocale);
    return !std::isinf(value);
}

// Reads an int the way a stream in the "C" locale extracts one: optional
// white space, an optional sign, decimal digits that fit in an int.
// Returns false unless only white space follows the number.
inline bool readInteger(const std::string& str, int& value) {
    const char* end = str.data() + str.size();
    const char* p = skipWhiteSpace(str.data(), end);
    // std::from_chars takes a minus sign but no plus sign.
    if (p < end && *p == '+' && ++p < end && !isDigit(*p)) return false;
    auto [last, status] = std::from_chars(p, end, value);
    return status == std::errc() && skipWhiteSpace(last, end) == end;
}

// Reads a double the way a stream in the "C" locale extracts one: optional
// white space, an optional sign, digits with at most one decimal point, an
// optional exponent. Returns false unless only white space follows the
// number. std::from_chars reads the same numbers, stopping before an
// exponent without digits, which is then left over as the stream leaves it,
// but it would also take a second sign, "inf" and "nan": a digit or a point
// must follow the sign.
inline bool readReal(const std::string& str, double& value) {
    const char* end = str.data() + str.size();
    const char* p = skipWhiteSpace(str.data(), end);
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    if (p == end || !(isDigit(*p) || *p == '.')) return false;
    double magnitude = 0;
    auto [last, status] = std::from_chars(p, end, magnitude);
    if (status == std::errc::result_out_of_range) {
        if (!convertOutOfRange(p, last, magnitude)) return false;
    } else if (status != std::errc()) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return skipWhiteSpace(last, end) == end;
}

// Out of line and cold, so that the conversions' own code stays small.
[[noreturn, gnu::noinline, gnu::cold]] void failConversion(const char* what,
                                                           const std::string& str) {
    error(std::string(what) + str + ")");
}

}  // namespace

namespace strlib_private {

bool parseInteger(const std::string& str, int& value) { return readInteger(str, value); }

bool parseReal(const std::string& str, double& value) { return readReal(str, value); }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerByte(a[i]) != lowerByte(b[i])) return false;
    }
    return true;
}

}  // namespace strlib_private

std::string integerToString(int n) {
    char text[16];
    auto result = std::to_chars(text, text + sizeof text, n);
    return std::string(text, result.ptr);
}

// Flattened: the reader and std::from_chars inlined into one body, whatever
// the compiler's inlining heuristics make of them.
[[gnu::flatten]] int stringToInteger(const std::string& str) {
    int value = 0;
    if (!readInteger(str, value)) failConversion("stringToInteger: Illegal integer format (", str);
    return value;
}

std::string realToString(double d) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::uppercase << d;
    return out.str();
}

double stringToReal(const std::string& str) {
    double value = 0;
    if (!readReal(str, value)) failConversion("stringToReal: Illegal floating-point format (", str);
    return value;
}

std::string toUpperCase(std::string str) {
    for (char& c : str) c = upperByte(c);
    return str;
}

std::string toLowerCase(std::string str) {
    for (char& c : str) c = lowerByte(c);
    return str;
}

bool equalsIgnoreCase(const std::string& s1, const std::string& s2) {
    return strlib_private::equalsIgnoringAsciiCase(s1, s2);
}

bool startsWith(const std::string& str, const std::string& prefix) {
    return str.size() >= prefix.size() && str.compare(0, prefix.size(), prefix) == 0;
}

bool startsWith(const std::string& str, char prefix) {
    return !str.empty() && str.front() == prefix;
}

bool endsWith(const std::string& str, const std::string& suffix) {
    return str.size() >= suffix.size() &&
           str.compare(str.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool endsWith(const std::string& str, char suffix) { return !str.empty() && str.back() == suffix; }

std::string trim(const std::string& str) {
    size_t finish = str.size();
    while (finish > 0 && isWhiteSpace(str[finish - 1])) --finish;
    size_t start = 0;
    while (start < finish && isWhiteSpace(str[start])) ++start;
    return str.substr(start, finish - start);
}
