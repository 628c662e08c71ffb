#include "tokenscanner.h"

#include <atomic>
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

// Reads the get area of a stream buffer, which only the buffer and the
// classes derived from it can name; a pointer to the protected member,
// formed here, may be used on any buffer.
struct GetArea : std::streambuf {
    static char* next(std::streambuf* buffer) { return (buffer->*&GetArea::gptr)(); }
    static char* end(std::streambuf* buffer) { return (buffer->*&GetArea::egptr)(); }
    // gbump takes an int; a string stream's get area may be longer.
    static void advance(std::streambuf* buffer, std::ptrdiff_t n) {
        constexpr std::ptrdiff_t kStep = std::numeric_limits<int>::max();
        for (; n > kStep; n -= kStep) (buffer->*&GetArea::gbump)(int(kStep));
        (buffer->*&GetArea::gbump)(int(n));
    }
};

}  // namespace

inline int TokenScanner::getChar() {
    if (!savedChars.isEmpty()) return savedChars.pop();
    if (cursor < windowEnd) return static_cast<unsigned char>(*cursor++);
    return readChar();
}

// One character of the input, as input->get() reads it, once the window is
// used up: the buffer is told what the window took, get() reads (and
// refills the buffer), and a new window opens on what the buffer now holds.
int TokenScanner::readChar() {
    closeWindow();
    int ch = input->get();
    openWindow();
    return ch;
}

// Direct reading is safe while the stream has no state bit set and is tied
// to no output stream (whose flush must come before each read); the state
// changes only through get(), and between tokens through the stream's user.
// A byte taken from the window is the byte that get() would have given: the
// next one in the get area, which get() takes without any other effect.
void TokenScanner::openWindow() {
    bool direct = inputState->rdstate() == std::ios::goodbit && inputState->tie() == nullptr;
    std::streambuf* buffer = direct ? inputState->rdbuf() : nullptr;
    directBuffer = buffer;
    if (buffer == nullptr) {
        windowStart = cursor = windowEnd = nullptr;
        return;
    }
    const char* end = GetArea::end(buffer);
    // Read apart from the end: one load of both pointers, right after
    // closeWindow's store to the next one, could not take that store's value
    // on its way to memory and would wait for it.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const char* next = GetArea::next(buffer);
    windowStart = cursor = next;
    windowEnd = end;
}

void TokenScanner::closeWindow() {
    if (cursor != windowStart) GetArea::advance(directBuffer, cursor - windowStart);
    windowStart = cursor = windowEnd = nullptr;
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
    inputState = input;
    savedChars.clear();
    savedTokens.clear();
}

void TokenScanner::setInput(std::istream& infile) {
    ownedInput.reset();
    input = &infile;
    inputState = input;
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

void TokenScanner::addOperator(std::string op) {
    operators.add(std::move(op));
    anyOperators = true;
}

// The stream's user may read or move the stream between tokens, so the
// window lasts one token, and closes however the scan ends.
std::string TokenScanner::nextToken() {
    if (!savedTokens.isEmpty()) return savedTokens.pop();
    openWindow();
    struct Closer {
        TokenScanner* scanner;
        ~Closer() { scanner->closeWindow(); }
    } closer{this};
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

// Appends to token (unless it is null) the characters that keep accepts
// and returns the first one that it refuses, or EOF. While no character is
// saved, a run inside the window is found and taken at once.
template <typename Keep>
int TokenScanner::takeWhile(std::string* token, Keep keep) {
    while (true) {
        if (savedChars.isEmpty()) {
            const char* start = cursor;
            cursor = windowRunEnd(keep);
            if (token != nullptr) token->append(start, std::size_t(cursor - start));
            if (cursor < windowEnd) return static_cast<unsigned char>(*cursor++);
        }
        int ch = getChar();
        if (ch == EOF || !keep(ch)) return ch;
        if (token != nullptr) *token += char(ch);
    }
}

// The end of the run of window bytes from the cursor on that keep accepts.
template <typename Keep>
const char* TokenScanner::windowRunEnd(Keep keep) const {
    const char* end = cursor;
    while (end < windowEnd && keep(static_cast<unsigned char>(*end))) ++end;
    return end;
}

// Whether the token whose first character, first, was the last one read
// lies in the window from the byte before the cursor on: the scan then goes
// on in the window, as takeWhile would, and the token is the window's bytes.
bool TokenScanner::startsInWindow(int first) const {
    return savedChars.isEmpty() && cursor > windowStart &&
           static_cast<unsigned char>(cursor[-1]) == first;
}

int TokenScanner::skipSpaces() { return takeWhile(nullptr, isSpace); }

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
    auto isWordChar = [this](int c) { return isWordCharacter(c); };
    if (startsInWindow(first)) {
        const char* end = windowRunEnd(isWordChar);
        if (end < windowEnd) {
            const char* start = cursor - 1;
            cursor = end + 1;
            saveChar(static_cast<unsigned char>(*end));
            return std::string(start, end);
        }
    }
    std::string token(1, char(first));
    int ch = takeWhile(&token, isWordChar);
    if (ch != EOF) saveChar(ch);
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

// A backslash takes the character after it into the string, whatever it is.
std::string TokenScanner::scanString(int quote) {
    auto plain = [quote](int c) { return c != quote && c != '\\' && c != EOF; };
    if (startsInWindow(quote)) {
        const char* end = windowRunEnd(plain);
        if (end < windowEnd && static_cast<unsigned char>(*end) == quote) {
            const char* start = cursor - 1;
            cursor = end + 1;
            return std::string(start, cursor);
        }
    }
    std::string token(1, char(quote));
    for (int ch = takeWhile(&token, plain); ch != quote; ch = takeWhile(&token, plain)) {
        if (ch == '\\') {
            token += char(ch);
            ch = getChar();
        }
        if (ch == EOF) error("TokenScanner found unterminated string");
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
    if (!anyOperators) return op;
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
