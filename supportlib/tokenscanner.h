// tokenscanner.h - splits a string or a stream into tokens.
/**
 * @class TokenScanner
 * Splits a string or a stream into tokens.
 *
 * A token is a word (letters, digits and any extra word characters), a
 * number, a quoted string, an operator, or any other single character.
 * Every option is off when a scanner is made; each setter turns one on for
 * the life of the scanner:
 *
 *     TokenScanner scanner("x1 = 3.5e2 // the size");
 *     scanner.ignoreWhitespace();
 *     scanner.ignoreComments();
 *     scanner.scanNumbers();
 *     while (scanner.hasMoreTokens()) {
 *         cout << scanner.nextToken() << endl;   // x1, =, 3.5e2
 *     }
 *
 * Characters are bytes: white space is space, tab, newline, vertical tab,
 * form feed and carriage return; letters are A to Z and a to z; digits are
 * 0 to 9. Bytes 128 to 255 are none of these, and are never word
 * characters unless added with addWordCharacters.
 *
 * Numbers (with scanNumbers) are digits, an optional fraction and an
 * optional exponent: 42, 3.14, 6e23, 1.5E-3. Every character that fits the
 * shape of a number stays in the token; the first one that does not ends it
 * and is read again as the start of the next token. So 12ex gives the
 * tokens 12e and x, and 1e+x gives 1e+ and x: an exponent letter, and a
 * sign after it, stay in the number even when no exponent digit follows.
 *
 * A scanner reading a stream that its user handed in never deletes it; the
 * stream must outlive its use by the scanner. A scanner is not copyable.
 *
 * @see Lexicon, stringToInteger(), stringToReal()
 */
#ifndef SUPPORTLIB_TOKENSCANNER_H
#define SUPPORTLIB_TOKENSCANNER_H

#include <bitset>
#include <istream>
#include <memory>
#include <sstream>
#include <string>

#include "lexicon.h"
#include "stack.h"

/// @addtogroup scanner
/// @{

/// The kinds of token that getTokenType tells apart.
enum TokenType {
    EOF_TOKEN = -1,  ///< the empty string: the end of the input
    SEPARATOR = 0,   ///< starts with white space
    WORD = 1,        ///< starts with a word character
    NUMBER = 2,      ///< starts with a digit
    STRING = 3,      ///< a double quote, or a single quote and more
    OPERATOR = 4     ///< anything else
};

class TokenScanner {
public:
    /// A scanner over the empty string, every option off.
    TokenScanner();
    /// A scanner over a copy of str, every option off.
    explicit TokenScanner(std::string str);
    /// A scanner over infile, every option off; infile is never deleted.
    explicit TokenScanner(std::istream& infile);
    /// Deletes the scanner's own string stream, never a stream handed in.
    ~TokenScanner();

    /// Not copyable: two scanners would share one position in one stream.
    TokenScanner(const TokenScanner&) = delete;
    TokenScanner& operator=(const TokenScanner&) = delete;

    /// Reads from now on a copy of str; drops pushed-back tokens and characters.
    void setInput(std::string str);
    /// Reads from now on infile (never deleted by the scanner); drops
    /// pushed-back tokens and characters.
    void setInput(std::istream& infile);

    /// Skips white space between tokens instead of returning it as tokens.
    void ignoreWhitespace();
    /// Skips comments: from `//` to the end of the line (its newline
    /// included), and from `/*` to the next `*/`. An unterminated /* comment
    /// runs to the end of the input.
    void ignoreComments();
    /// Reads numbers (see the header comment) as single tokens.
    void scanNumbers();
    /// Reads strings in double or single quotes as single tokens, keeping
    /// the quotes and every backslash escape as written. Calls
    /// error("TokenScanner found unterminated string") when the input ends
    /// inside a string.
    void scanStrings();
    /// Makes every character of str a word character, as letters and digits are.
    void addWordCharacters(std::string str);
    /// Makes op (compared ignoring case) a token of its own: the scanner
    /// returns the longest operator the input starts with.
    void addOperator(std::string op);

    /// The next token, or the empty string at the end of the input (on every
    /// call from then on). Fails as scanStrings says for an unterminated string.
    std::string nextToken();
    /// Whether another token follows; consumes nothing.
    bool hasMoreTokens();
    /// Pushes token back: the next nextToken returns it. Tokens saved one
    /// after the other come back in reverse order.
    void saveToken(std::string token);

    /// The byte position of the scanner in its input, as the stream reports
    /// it, moved back over one saved token. -1 when the stream cannot tell
    /// (for instance after reading past its end) or the position does not
    /// fit in an int. Calls
    /// error("Internal error: getPosition after two saves") when two or more
    /// tokens are saved.
    int getPosition() const;
    /// Reads a token and calls error("Found \"<token>\" when expecting
    /// \"<expected>\"") unless it equals expected. The token is consumed.
    void verifyToken(std::string expected);

    /// The kind of token, judged by its first character only, whatever the
    /// options: "" EOF_TOKEN, " " SEPARATOR, "abc" WORD, "4x" NUMBER,
    /// "\"a\"" and "\"" STRING, "'" and "+=" OPERATOR.
    TokenType getTokenType(std::string token) const;
    /// The text that a string token denotes: the quotes are dropped and the
    /// backslash escapes `\a \b \f \n \r \t \v`, backslash-quote, `\' \\`,
    /// octal `\101` and hexadecimal `\x41` are replaced by their characters
    /// (the low 8 bits of a number; NUL when `\x` or `\` is followed by no
    /// digit of the kind).
    /// A backslash before any other character gives that character.
    /// A token without quotes is decoded whole. Never fails.
    std::string getStringValue(std::string token) const;

private:
    int getChar();
    int readChar();
    void openWindow();
    void closeWindow();
    void saveChar(int ch);
    template <typename Keep>
    int takeWhile(std::string* token, Keep keep);
    template <typename Keep>
    const char* windowRunEnd(Keep keep) const;
    bool startsInWindow(int first) const;
    int skipSpaces();
    int nextSignificantChar();
    void skipLineComment();
    void skipBlockComment();
    std::string scanWord(int first);
    std::string scanNumber(int first);
    std::string scanString(int quote);
    std::string scanOperator(int ch);
    bool isWordCharacter(int ch) const;

    std::unique_ptr<std::istringstream> ownedInput;
    std::istream* input = nullptr;
    std::ios* inputState = nullptr;          // input as its state's class, found once
    std::streambuf* directBuffer = nullptr;  // input's buffer while it may be read directly
    // The bytes of directBuffer's get area that a token being scanned may
    // take without a call on the buffer: windowStart is where the buffer's
    // own position was when the window opened, cursor the next byte to take.
    const char* windowStart = nullptr;
    const char* cursor = nullptr;
    const char* windowEnd = nullptr;
    bool ignoreWhitespaceFlag = false;
    bool ignoreCommentsFlag = false;
    bool scanNumbersFlag = false;
    bool scanStringsFlag = false;
    std::bitset<256> wordChars;  // the extra word characters, by byte value
    Stack<int> savedChars;
    Stack<std::string> savedTokens;
    Lexicon operators;
    bool anyOperators = false;  // whether operators holds a word, kept apart for a test per token
};
/// @}

#endif
