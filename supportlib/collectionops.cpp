/*
 * Writes strings as quoted text with backslash escapes and reads them back to the same bytes. Both
 * directions search one escape table, so a pair added there works for writing and reading alike. A
 * failed read sets the stream's failbit, while skipSymbol reports a mismatch only by its result.
 */
#include <istream>
#include <ostream>
#include <string>

#include "private/collectionopsimpl.h"

namespace collections_private {

namespace {

const char kHexDigits[] = "0123456789abcdef";

// The bytes written as a backslash and a letter, with their letters.
struct Escape {
    char byte;
    char letter;
};
const Escape kEscapes[] = {{'"', '"'}, {'\\', '\\'}, {'\n', 'n'}, {'\t', 't'}, {'\r', 'r'}};

// The letter that stands after a backslash for c, or 0 when c stands for itself.
char escapeLetter(char c) {
    for (const Escape& escape : kEscapes) {
        if (escape.byte == c) return escape.letter;
    }
    // No table letter is 0, so the result can be tested as a condition; a zero byte itself goes
    // out as \x00.
    return 0;
}

// Takes an unsigned char because a signed one would make bytes from 0x80 up negative and count
// them as controls.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the two hexadecimal digits of a \x escape into c.
bool readHexByte(std::istream& in, char& c) {
    // Separate statements fix the reading order: "1f" gives 1 * 16 + 15 = 31.
    int high = hexValue(in.get());
    int low = hexValue(in.get());
    if (high < 0 || low < 0) return false;
    c = char(high * 16 + low);
    return true;
}

// Reads what follows a backslash into c.
bool readEscaped(std::istream& in, char& c) {
    int letter = in.get();
    if (letter == 'x') return readHexByte(in, c);
    for (const Escape& escape : kEscapes) {
        if (escape.letter == letter) {
            c = escape.byte;
            return true;
        }
    }
    return false;
}

bool fail(std::istream& in) {
    in.setstate(std::ios::failbit);
    return false;
}

}  // namespace

void writeQuoted(std::ostream& out, const std::string& text) {
    out << '"';
    for (char c : text) {
        if (char letter = escapeLetter(c)) {
            out << '\\' << letter;
        } else if (isControl(static_cast<unsigned char>(c))) {
            unsigned char byte = static_cast<unsigned char>(c);
            out << "\\x" << kHexDigits[byte / 16] << kHexDigits[byte % 16];
        } else {
            out << c;
        }
    }
    out << '"';
}

bool readQuoted(std::istream& in, std::string& text) {
    if (!readSymbol(in, '"')) return false;
    std::string read;
    for (int c = in.get(); c != '"'; c = in.get()) {
        char byte = char(c);
        // End of input is tested on the int, since byte 0xff narrowed to char could look the same.
        if (c == std::char_traits<char>::eof() || (c == '\\' && !readEscaped(in, byte))) {
            return fail(in);
        }
        read += byte;
    }
    // Assigned only after the closing quote, so a failed read leaves the caller's string
    // unchanged.
    text = read;
    return true;
}

bool readSymbol(std::istream& in, char expected) { return skipSymbol(in, expected) || fail(in); }

bool skipSymbol(std::istream& in, char symbol) {
    in >> std::ws;
    // A character that does not match stays in the stream, but the white space before it is gone.
    if (in.peek() != std::char_traits<char>::to_int_type(symbol)) return false;
    in.get();
    return true;
}

}  // namespace collections_private
