#include "console.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <optional>

#include "private/consolepriv.h"

int pointSize = 18;
int pixelWidth = 600;
int pixelHeight = 300;

namespace {

// The integer after the first hyphen of "family-size...", read the way the
// scanner format "%*[^-]-%d" reads it: at least one character before the
// hyphen, then optional white space and sign, then digits. Sizes that do not
// fit into an int count as no match instead of being undefined.
std::optional<int> sizeFromFontName(const std::string& font) {
    size_t hyphen = font.find('-');
    if (hyphen == 0 || hyphen == std::string::npos) return std::nullopt;
    size_t pos = hyphen + 1;
    while (pos < font.size() && std::isspace(static_cast<unsigned char>(font[pos]))) ++pos;
    bool negative = pos < font.size() && font[pos] == '-';
    if (pos < font.size() && (font[pos] == '-' || font[pos] == '+')) ++pos;
    long long value = 0;
    size_t firstDigit = pos;
    for (; pos < font.size() && std::isdigit(static_cast<unsigned char>(font[pos])); ++pos) {
        value = value * 10 + (font[pos] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (pos == firstDigit) return std::nullopt;
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

// (int)(value + 0.5), clamped to the range of int so that no value is undefined.
int roundedPixels(double value) {
    double shifted = value + 0.5;
    if (std::isnan(shifted)) return 0;
    if (shifted >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (shifted <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(shifted);
}

}  // namespace

void setConsoleFont(const std::string& font) {
    if (std::optional<int> size = sizeFromFontName(font)) pointSize = *size;
    mmSetConsoleProps(pointSize, pixelWidth, pixelHeight);
}

void setConsoleSize(double width, double height) {
    pixelWidth = roundedPixels(width);
    pixelHeight = roundedPixels(height);
    mmSetConsoleProps(pointSize, pixelWidth, pixelHeight);
}
