#include "tokenscanner.h"

#include <limits>
#include <utility>

#include "error.h"

namespace {

// Character classes on byte values (0 to 255, or EOF), independent of the
// locale, so that bytes 128 to 255 are never letters, digits or space.
bool isSpace(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool isDigit(int ch) { return ch >= '0' && ch <= '9'; }

bool isLetter(int ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

bool isQuote(int ch) { return ch == '"' || ch == '\''; }

bool isExponentLetter(int ch) { return ch == 'e' || ch == 'E'; }

enum class NumberState {
    Initial,
    IntegerPart,
    FractionPart,
    ExponentStart,
    ExponentSign,
    ExponentDigits,
    Done
};

// The state a number moves to when ch follows in state; Done means that ch
// is not part of the number.
NumberState nextNumberState(NumberState state, int ch) {
    switch (state) {
        case NumberState::Initial:
            if (!isDigit(ch)) error("Internal error: illegal call to scanNumber");
            return NumberState::IntegerPart;
        case NumberState::IntegerPart:
            if (isDigit(ch)) return NumberState::IntegerPart;
            if (ch == '.') return NumberState::FractionPart;
            if (isExponentLetter(ch)) return NumberState::ExponentStart;
            return NumberState::Done;
        case NumberState::FractionPart:
            if (isDigit(ch)) return NumberState::FractionPart;
            if (isExponentLetter(ch)) return NumberState::ExponentStart;
            return NumberState::Done;
        case NumberState::ExponentStart:
            if (ch == '+' || ch == '-') return NumberState::ExponentSign;
            if (isDigit(ch)) return NumberState::ExponentDigits;
            return NumberState::Done;
        case NumberState::ExponentSign:
        case NumberState::ExponentDigits:
            return isDigit(ch) ? NumberState::ExponentDigits : NumberState::Done;
        case NumberState::Done:
            break;
    }
    return NumberState::Done;
}

// The value of ch as a digit in base 8 or 16, or -1.
int digitValue(char ch, int base) {
    if (ch >= '0' && ch <= '7') return ch - '0';
    if (base == 8) return -1;
    if (ch == '8' || ch == '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Appends the character of the digits of text that start at i (none taken
// gives NUL) and returns the index of the first character after them.
size_t decodeNumber(const std::string& text, size_t i, int base, std::string& out) {
    unsigned value = 0;
    for (; i < text.size(); ++i) {
        int digit = digitValue(text[i], base);
        if (digit < 0) break;
        value = (value * base + digit) & 0xFF;
    }
    out += char(value);
    return i;
}

char simpleEscape(char ch) {
    switch (ch) {
        case 'a':
            return '\a';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        default:
            return ch;
    }
}

// Appends the character of the escape whose first character after the
// backslash is text[i]; returns the index after the escape.
size_t decodeEscape(const std::string& text, size_t i, std::string& out) {
    if (isDigit(text[i])) return decodeNumber(text, i, 8, out);
    if (text[i] == 'x') return decodeNumber(text, i + 1, 16, out);
    out += simpleEscape(text[i]);
    return i + 1;
}

}  // namespace

inline int TokenScanner::getChar() {
    if (!savedChars.isEmpty()) return savedChars.pop();
    return readChar();
}

// One character of the input, as input->get() reads it. A character that
// already waits in the stream's buffer is taken from the buffer directly,
// which is what get() does with it, without get()'s per-call checks.
inline int TokenScanner::readChar() {
    if (directBuffer != nullptr && directBuffer->in_avail() > 0) return directBuffer->sbumpc();
    int ch = input->get();
    checkDirectReading();
    return ch;
}

// Direct reading is safe while the stream has no state bit set and is tied
// to no output stream (whose flush must come before each read); the state
// changes only through get(), and between tokens through the stream's user.
void TokenScanner::checkDirectReading() {
    bool direct = input->rdstate() == std::ios::goodbit && input->tie() == nullptr;
    directBuffer = direct ? input->rdbuf() : nullptr;
}

inline bool TokenScanner::isWordCharacter(int ch) const {
    return isLetter(ch) || isDigit(ch) || (ch >= 0 && ch < 256 && wordChars[size_t(ch)]);
}

TokenScanner::TokenScanner() { setInput(std::string()); }

TokenScanner::TokenScanner(std::string str) { setInput(std::move(str)); }

TokenScanner::TokenScanner(std::istream& infile) { setInput(infile); }

TokenScanner::~TokenScanner() = default;

void TokenScanner::setInput(std::string str) {
    ownedInput = std::make_unique<std::istringstream>(std::move(str));
    input = ownedInput.get();
    savedChars.clear();
    savedTokens.clear();
}

void TokenScanner::setInput(std::istream& infile) {
    ownedInput.reset();
    input = &infile;
    savedChars.clear();
    savedTokens.clear();
}

void TokenScanner::ignoreWhitespace() { ignoreWhitespaceFlag = true; }

void TokenScanner::ignoreComments() { ignoreCommentsFlag = true; }

void TokenScanner::scanNumbers() { scanNumbersFlag = true; }

void TokenScanner::scanStrings() { scanStringsFlag = true; }

void TokenScanner::addWordCharacters(std::string str) {
    for (char ch : str) wordChars[static_cast<unsigned char>(ch)] = true;
}

void TokenScanner::addOperator(std::string op) { operators.add(std::move(op)); }

std::string TokenScanner::nextToken() {
    if (!savedTokens.isEmpty()) return savedTokens.pop();
    checkDirectReading();
    int ch = nextSignificantChar();
    if (ch == EOF) return "";
    if (isQuote(ch) && scanStringsFlag) return scanString(ch);
    if (isDigit(ch) && scanNumbersFlag) return scanNumber(ch);
    if (isWordCharacter(ch)) return scanWord(ch);
    return scanOperator(ch);
}

bool TokenScanner::hasMoreTokens() {
    std::string token = nextToken();
    saveToken(token);
    return !token.empty();
}

void TokenScanner::saveToken(std::string token) { savedTokens.push(std::move(token)); }

int TokenScanner::getPosition() const {
    if (savedTokens.size() >= 2) error("Internal error: getPosition after two saves");
    std::streamoff position = input->tellg();
    if (position < 0 || position > std::numeric_limits<int>::max()) return -1;
    if (!savedTokens.isEmpty()) position -= std::streamoff(savedTokens.peek().size());
    return int(position);
}

void TokenScanner::verifyToken(std::string expected) {
    std::string token = nextToken();
    if (token != expected) {
        error("Found \"" + token + "\" when expecting \"" + expected + "\"");
    }
}

TokenType TokenScanner::getTokenType(std::string token) const {
    if (token.empty()) return EOF_TOKEN;
    int ch = static_cast<unsigned char>(token[0]);
    if (isSpace(ch)) return SEPARATOR;
    if (ch == '"' || (ch == '\'' && token.size() > 1)) return STRING;
    if (isDigit(ch)) return NUMBER;
    if (isWordCharacter(ch)) return WORD;
    return OPERATOR;
}

std::string TokenScanner::getStringValue(std::string token) const {
    bool quoted = token.size() >= 2 && isQuote(token[0]);
    std::string text = quoted ? token.substr(1, token.size() - 2) : token;
    // A backslash that ends text escapes the character after text: the
    // closing quote, or NUL when nothing follows.
    std::string after(1, quoted ? token.back() : '\0');
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i++];
        if (ch != '\\') {
            result += ch;
        } else if (i < text.size()) {
            i = decodeEscape(text, i, result);
        } else {
            decodeEscape(after, 0, result);
        }
    }
    return result;
}

void TokenScanner::saveChar(int ch) { savedChars.push(ch); }

int TokenScanner::skipSpaces() {
    int ch = getChar();
    while (isSpace(ch)) ch = getChar();
    return ch;
}

// The first character of the next token, after the white space and
// comments that the options skip; EOF at the end of the input.
int TokenScanner::nextSignificantChar() {
    while (true) {
        int ch = ignoreWhitespaceFlag ? skipSpaces() : getChar();
        if (ch != '/' || !ignoreCommentsFlag) return ch;
        int next = getChar();
        if (next == '/') {
            skipLineComment();
        } else if (next == '*') {
            skipBlockComment();
        } else {
            saveChar(next);
            return ch;
        }
    }
}

void TokenScanner::skipLineComment() {
    int ch = getChar();
    while (ch != '\n' && ch != '\r' && ch != EOF) ch = getChar();
}

// Skips to the first "*/" whose star lies inside the comment, so that
// "/*/" does not close it.
void TokenScanner::skipBlockComment() {
    bool afterStar = false;
    for (int ch = getChar(); ch != EOF; ch = getChar()) {
        if (afterStar && ch == '/') return;
        afterStar = ch == '*';
    }
}

// The scans start from the token's first character, already read.
std::string TokenScanner::scanWord(int first) {
    std::string token;
    token += char(first);
    for (int ch = getChar(); ch != EOF; ch = getChar()) {
        if (!isWordCharacter(ch)) {
            saveChar(ch);
            break;
        }
        token += char(ch);
    }
    return token;
}

std::string TokenScanner::scanNumber(int first) {
    NumberState state = nextNumberState(NumberState::Initial, first);
    std::string token;
    token += char(first);
    while (true) {
        int ch = getChar();
        state = nextNumberState(state, ch);
        if (state == NumberState::Done) {
            saveChar(ch);
            return token;
        }
        token += char(ch);
    }
}

std::string TokenScanner::scanString(int quote) {
    std::string token;
    token += char(quote);
    bool escaped = false;
    while (true) {
        int ch = getChar();
        if (ch == EOF) error("TokenScanner found unterminated string");
        if (ch == quote && !escaped) break;
        escaped = !escaped && ch == '\\';
        token += char(ch);
    }
    token += char(quote);
    return token;
}

// The longest operator that the input starts with at ch, or ch alone.
// Without operators no lexicon test can succeed, and none is made.
std::string TokenScanner::scanOperator(int ch) {
    std::string op;
    op += char(ch);
    if (operators.isEmpty()) return op;
    while (operators.containsPrefix(op)) {
        int next = getChar();
        if (next == EOF) break;
        op += char(next);
    }
    while (op.size() > 1 && !operators.contains(op)) {
        saveChar(static_cast<unsigned char>(op.back()));
        op.pop_back();
    }
    return op;
}
