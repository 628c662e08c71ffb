/*
 * Runs TokenScanner over tables of inputs and over purpose-built streams, and compares the tokens,
 * positions, token types, string values and error messages it gives. In the table tests control
 * goes through expectTokens, which sets a scanner up from option letters, drains it and compares
 * both sides in printable form. The stream tests use buffers that count flushes, report a far
 * position or hand out single bytes, to pin down how far the scanner reads into a stream it was
 * handed. An empty token marks the end of the input, and the draining loops stop on it.
 */
#include "tokenscanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catchable.h"

namespace {

using Tokens = std::vector<std::string>;

// Options as letters: w ignoreWhitespace, c ignoreComments, n scanNumbers,
// s scanStrings.
struct Setup {
    // A letter other than these four has no effect, and the order of the letters does not matter.
    std::string options;
    std::vector<std::string> operators = {};
    std::string wordChars = "";
};

// Only switches options on and adds to the scanner, so a scanner that must match a row exactly has
// to be a fresh one.
void configure(TokenScanner& scanner, const Setup& setup) {
    for (char option : setup.options) {
        if (option == 'w') scanner.ignoreWhitespace();
        if (option == 'c') scanner.ignoreComments();
        if (option == 'n') scanner.scanNumbers();
        if (option == 's') scanner.scanStrings();
    }
    for (const std::string& op : setup.operators) scanner.addOperator(op);
    if (!setup.wordChars.empty()) scanner.addWordCharacters(setup.wordChars);
}

// Every token up to the end, then the end once more, to show that it stays.
Tokens allTokens(TokenScanner& scanner, size_t limit) {
    Tokens tokens;
    for (std::string token = scanner.nextToken(); !token.empty(); token = scanner.nextToken()) {
        tokens.push_back(token);
        // Stops a scanner that does not reach its end: with a limit of 3 the loop breaks at the
        // fourth token, so the comparison fails on one token too many instead of hanging.
        if (tokens.size() > limit) break;
    }
    // The marker matches no expected token, so a scanner that gives more text after its end fails
    // the comparison.
    if (!scanner.nextToken().empty()) tokens.push_back("<token after the end>");
    return tokens;
}

// Bytes outside printable ASCII shown as \xNN, so that failures are readable.
std::string visible(const std::string& text) {
    std::string out;
    // The bytes are taken as unsigned: a negative char would be widened with its sign and print as
    // ffffffff instead of ff.
    for (unsigned char ch : text) {
        // The backslash is escaped too, so the four characters \x01 in a token come out as \x5cx01
        // and differ from the single byte 1.
        if (ch >= 32 && ch < 127 && ch != '\\') {
            out += char(ch);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", ch);
            out += code;
        }
    }
    return out;
}

// The brackets keep the token boundaries in the text that is compared: one token ab gives [ab],
// while a and b give [a][b].
std::string visible(const Tokens& tokens) {
    std::string out;
    for (const std::string& token : tokens) out += "[" + visible(token) + "]";
    return out;
}

struct ScanRow {
    Setup setup;
    // A literal converts only up to its first NUL, so a row with a NUL inside must give the
    // length, as std::string("a\0b", 3) does.
    std::string input;
    Tokens expected;
};

std::string describe(const ScanRow& row) {
    std::string ops;
    for (const std::string& op : row.setup.operators) ops += " " + op;
    return "options '" + row.setup.options + "' operators{" + ops + " } word chars '" +
           row.setup.wordChars + "' input '" + visible(row.input) + "'";
}

// Each row runs twice: over the scanner's own copy of the string, and over a
// stream that the test hands in.
void expectTokens(const std::vector<ScanRow>& rows) {
    for (const ScanRow& row : rows) {
        SCOPED_TRACE(describe(row));
        TokenScanner fromString(row.input);
        configure(fromString, row.setup);
        // The expected count is also the limit, so a correct scan is not cut short and a surplus
        // one shows its first extra token.
        EXPECT_EQ(visible(allTokens(fromString, row.expected.size())), visible(row.expected))
            << describe(row);

        std::istringstream stream(row.input);
        // Here the options are set before there is any input, so this pass also shows that
        // setInput keeps them. The stream is declared before the scanner and therefore outlives
        // it.
        TokenScanner fromStream;
        configure(fromStream, row.setup);
        fromStream.setInput(stream);
        EXPECT_EQ(visible(allTokens(fromStream, row.expected.size())), visible(row.expected))
            << describe(row) << " (handed-in stream)";
    }
}

using TokenScannerTest = CatchableErrors;

// Without w each white space character is a token of its own, so "a + b" gives five tokens, and
// three with w. Letters and digits run together while n is off: "x1y2" is one word.
TEST(TokenScannerScan, WhiteSpaceAndSingleCharacters) {
    expectTokens({
        {{""}, "a + b", {"a", " ", "+", " ", "b"}},
        {{"w"}, "a + b", {"a", "+", "b"}},
        {{""}, "", {}},
        {{"w"}, " \t\n\v\f\r ", {}},
        {{""}, "a\tb\nc\vd\fe\rf", {"a", "\t", "b", "\n", "c", "\v", "d", "\f", "e", "\r", "f"}},
        {{"w"}, "a\tb\nc\vd\fe\rf", {"a", "b", "c", "d", "e", "f"}},
        {{"w"}, "x1y2 3z", {"x1y2", "3z"}},
        {{"w"}, "{[:,]}", {"{", "[", ":", ",", "]", "}"}},
        {{"w"}, "  last  ", {"last"}},
    });
}

// Added characters join the letters and digits of a word, byte by byte: both bytes of the UTF-8
// pair c3 a9 must be added to keep that word whole. The byte ff is there because as a signed char
// it is -1, the usual value of EOF, and must still read as text.
TEST(TokenScannerScan, WordCharacters) {
    expectTokens({
        {{"w", {}, "_"}, "foo_bar _x", {"foo_bar", "_x"}},
        {{"w"}, "foo_bar", {"foo", "_", "bar"}},
        {{"", {}, "-."}, "a-b.c d", {"a-b.c", " ", "d"}},
        {{"", {}, "_"}, "ab", {"ab"}},
        {{"", {}, "\xc3\xa9"}, "caf\xc3\xa9!", {"caf\xc3\xa9", "!"}},
        {{"", {}, "\xff"}, "a\xff", {"a\xff"}},
    });
}

// An e after the digits belongs to the number even when no exponent follows, so "12ex" gives "12e"
// and "x", while "12ab" gives "12" and "ab". One sign may follow the e: "1e++2" splits into "1e+",
// "+" and "2". A second point ends the number, and neither a leading sign nor a leading point is
// part of one.
TEST(TokenScannerScan, Numbers) {
    expectTokens({
        {{"n"}, "3.14e+10x", {"3.14e+10", "x"}},
        {{"n"}, "1.2.3", {"1.2", ".", "3"}},
        {{"n"}, "12ex", {"12e", "x"}},
        {{"n"}, "1e+x", {"1e+", "x"}},
        {{"n"}, "1E-5 2e7", {"1E-5", " ", "2e7"}},
        {{"n"}, "6.02E23", {"6.02E23"}},
        {{"n"}, "12ab", {"12", "ab"}},
        {{"n"}, "1e5.5", {"1e5", ".", "5"}},
        {{"n"}, "1.e2", {"1.e2"}},
        {{"n"}, "-5 +5", {"-", "5", " ", "+", "5"}},
        {{"n"}, ".5", {".", "5"}},
        {{"n"}, "0x1F", {"0", "x1F"}},
        {{"n"}, "1e++2", {"1e+", "+", "2"}},
        {{""}, "3.14", {"3", ".", "14"}},
        {{""}, "12ab", {"12ab"}},
        // The input ends in the middle of a number.
        {{"n"}, "12.", {"12."}},
        {{"n"}, "1e", {"1e"}},
        {{"n"}, "1e-", {"1e-"}},
        {{"n"}, "7", {"7"}},
    });
}

// A string token keeps its quotes and its escapes as written. Only an unescaped quote of the
// opening kind closes it: a backslash pair before the quote leaves the quote free to close, and a
// doubled quote as in 'it''s' ends one string and starts another.
TEST(TokenScannerScan, Strings) {
    expectTokens({
        {{"s"}, "\"a\\\"b\" c", {"\"a\\\"b\"", " ", "c"}},
        {{"s"}, "'it''s'", {"'it'", "'s'"}},
        {{"s"}, "\"it's\" 'say \"hi\"'", {"\"it's\"", " ", "'say \"hi\"'"}},
        {{"s"}, "\"a\\\\\"b", {"\"a\\\\\"", "b"}},
        {{"s"}, "\"\"''", {"\"\"", "''"}},
        {{"s"}, "\"a\nb\"", {"\"a\nb\""}},
        {{"s"}, "\"\\n\\x41\"", {"\"\\n\\x41\""}},
        {{"sn"}, "1\"2\"", {"1", "\"2\""}},
        {{""}, "\"a\"", {"\"", "a", "\""}},
        {{"w"}, "'a b'", {"'", "a", "b", "'"}},
    });
}

TEST(TokenScannerScan, Operators) {
    // The prefix "<<" is deliberately no operator itself: on "<<a" the scanner has to go past the
    // first "<" in hope of "<<=", then fall back to a single "<" and give the second one again.
    const std::vector<std::string> shifts = {"<=", "<<="};
    expectTokens({
        {{"", shifts}, "<<=a", {"<<=", "a"}},
        {{"", shifts}, "<<a", {"<", "<", "a"}},
        {{"", shifts}, "<=", {"<="}},
        {{"", shifts}, "<<==", {"<<=", "="}},
        {{"", shifts}, "<<", {"<", "<"}},
        {{"", shifts}, "a<", {"a", "<"}},
        {{"", shifts}, "<<<=", {"<", "<<="}},
        {{"w", {"->", "-"}}, "a->b - c", {"a", "->", "b", "-", "c"}},
        // Operators compare ignoring case, and the token keeps the input's case.
        {{"w", {"#IF"}}, "#if #IF #iF #i", {"#if", "#IF", "#iF", "#", "i"}},
        {{"w", {"+a"}}, "+abc", {"+a", "bc"}},
        {{"", {"\xe2\x86\x92"}}, "\xe2\x86\x92\xe2\x86", {"\xe2\x86\x92", "\xe2", "\x86"}},
    });
}

TEST(TokenScannerScan, Comments) {
    expectTokens({
        {{"wc"}, "a // x\nb", {"a", "b"}},
        {{"wc"}, "a/*/ x */b", {"a", "b"}},
        {{"wc"}, "a/b", {"a", "/", "b"}},
        {{"c"}, "a // x\nb", {"a", " ", "b"}},
        {{"c"}, "a// x\rb", {"a", "b"}},
        {{"c"}, "a/**/b", {"a", "b"}},
        {{"c"}, "a/***/b", {"a", "b"}},
        {{"c"}, "a/* * / */b", {"a", "b"}},
        {{"c"}, "a/*x*//b", {"a", "/", "b"}},
        {{"wc"}, "//1\n//2\n/*3*/ /*4*/b", {"b"}},
        {{"w"}, "a//b", {"a", "/", "/", "b"}},
        {{"w"}, "a/*b*/", {"a", "/", "*", "b", "*", "/"}},
        {{"wcs"}, "\"/* x */\" // \"y", {"\"/* x */\""}},
        {{"wc", {"/="}}, "a /= b", {"a", "/=", "b"}},
        // The input ends inside a comment, or just after a slash.
        {{"wc"}, "a /* b", {"a"}},
        {{"wc"}, "a /*/", {"a"}},
        {{"wc"}, "a // b", {"a"}},
        {{"wc"}, "a /", {"a", "/"}},
    });
}

TEST(TokenScannerScan, NulAndHighBytes) {
    std::string allBytes;
    for (int byte = 0; byte < 256; ++byte) allBytes += char(byte);
    // The letter s is left out because the text holds a single double quote, which would open a
    // string that has no end. With c nothing is lost, since the one slash is followed by a 0 and
    // starts no comment.
    for (std::string options : {"", "n", "c", "w"}) {
        TokenScanner scanner(allBytes);
        configure(scanner, {options});
        std::string joined;
        // No scan can give more non-empty tokens than there are bytes, so the byte count serves as
        // the limit.
        for (std::string token : allTokens(scanner, allBytes.size())) joined += token;
        std::string expected = allBytes;
        if (options == "w") {
            // Each byte value occurs once in the text, so erasing the first match removes that
            // white space character completely.
            for (char space : std::string(" \t\n\v\f\r")) expected.erase(expected.find(space), 1);
        }
        EXPECT_EQ(visible(joined), visible(expected)) << "options '" << options << "'";
    }
    expectTokens({
        {{""}, std::string("a\0b", 3), {"a", std::string(1, '\0'), "b"}},
        {{"w"}, "caf\xc3\xa9", {"caf", "\xc3", "\xa9"}},
        {{"s"}, std::string("'\0\xff'", 4), {std::string("'\0\xff'", 4)}},
    });
}

// The inputs end in plain text, after an escaped quote, right after the opening quote and right
// after a backslash. In each case the error comes once and the next token is the empty one, so a
// caller that catches the error does not meet the broken string again.
TEST_F(TokenScannerTest, UnterminatedStringFailsAndConsumesTheString) {
    for (std::string input : {"\"abc", "'abc", "\"abc\\\"", "x \"", "\"a\\"}) {
        TokenScanner scanner(input);
        scanner.scanStrings();
        scanner.ignoreWhitespace();
        // This input has a good token before the open quote; it must be taken first, or the call
        // below would return it instead of failing.
        if (input[0] == 'x') {
            EXPECT_EQ(scanner.nextToken(), "x");
        }
        EXPECT_EQ(errorMessageOf([&] { scanner.nextToken(); }),
                  "TokenScanner found unterminated string")
            << visible(input);
        EXPECT_EQ(scanner.nextToken(), "") << visible(input);
    }
}

// The question is answered by reading ahead, so it is asked twice in a row, with tokens left and
// at the end, to show that what was read is given back.
TEST(TokenScannerPushBack, HasMoreTokensConsumesNothing) {
    TokenScanner scanner("ab cd");
    scanner.ignoreWhitespace();
    EXPECT_TRUE(scanner.hasMoreTokens());
    EXPECT_TRUE(scanner.hasMoreTokens());
    EXPECT_EQ(scanner.nextToken(), "ab");
    EXPECT_TRUE(scanner.hasMoreTokens());
    EXPECT_EQ(scanner.nextToken(), "cd");
    EXPECT_FALSE(scanner.hasMoreTokens());
    EXPECT_FALSE(scanner.hasMoreTokens());
    EXPECT_EQ(scanner.nextToken(), "");
}

// Saved tokens work as a stack that is emptied before the input is read: x then y come back as y
// then x, and only then the c of the input.
TEST(TokenScannerPushBack, SavedTokensComeBackInReverseOrder) {
    TokenScanner scanner("c");
    scanner.saveToken("x");
    scanner.saveToken("y");
    EXPECT_EQ(scanner.nextToken(), "y");
    EXPECT_EQ(scanner.nextToken(), "x");
    EXPECT_EQ(scanner.nextToken(), "c");
    EXPECT_EQ(scanner.nextToken(), "");
}

TEST(TokenScannerPushBack, SetInputDropsSavedTokensAndCharactersAndKeepsOptions) {
    TokenScanner scanner("ab+");
    scanner.ignoreWhitespace();
    scanner.addOperator("<=");
    scanner.saveToken("saved");
    EXPECT_EQ(scanner.nextToken(), "saved");
    EXPECT_EQ(scanner.nextToken(), "ab");  // the + waits as a pushed-back character
    scanner.saveToken("dropped");
    // Had the saved token or the waiting + survived, it would come out ahead of x. The skipped
    // spaces and the whole "<=" show that the option and the operator outlive the change of input.
    scanner.setInput(" x <= y");
    EXPECT_EQ(allTokens(scanner, 3), (Tokens{"x", "<=", "y"}));

    std::istringstream stream("z");
    // The same check for the setInput overload that takes a stream.
    scanner.saveToken("dropped");
    scanner.setInput(stream);
    EXPECT_EQ(allTokens(scanner, 1), (Tokens{"z"}));
}

// A stream that records whether it has been destroyed.
class WatchedStream : public std::istringstream {
public:
    WatchedStream(std::string text, bool& destroyed)
        : std::istringstream(std::move(text)), destroyed(destroyed) {}
    // Stream destructors are virtual, so this runs even if the object is deleted through a pointer
    // to its base class.
    ~WatchedStream() override { destroyed = true; }

private:
    // A reference to the test's flag, which must outlive the stream: it is read after the stream
    // could have been destroyed.
    bool& destroyed;
};

TEST(TokenScannerStreams, HandedInStreamIsNeverDeleted) {
    bool destroyed = false;
    WatchedStream stream("one two three", destroyed);
    {
        TokenScanner scanner(stream);
        EXPECT_EQ(scanner.nextToken(), "one");
        scanner.setInput("other");  // replacing the input must not delete it either
        EXPECT_EQ(scanner.nextToken(), "other");
        // The space after "one" had been read and pushed back inside the scanner, and the change
        // of input dropped it. Reading therefore goes on at "two" and not at a space token.
        scanner.setInput(stream);
        EXPECT_EQ(scanner.nextToken(), "two");
    }
    EXPECT_FALSE(destroyed);
    // The scanner read one character past "two" to find the end of the word and took that space
    // with it, so the stream's user finds "three" without a leading space.
    std::string rest;
    std::getline(stream, rest);
    EXPECT_EQ(rest, "three");
}

// An output buffer that counts its flushes.
class FlushCounter : public std::stringbuf {
public:
    int flushes = 0;

protected:
    // Flushing an ostream ends up here, through the buffer's pubsync. The 0 reports success; -1
    // would set the ostream's badbit.
    int sync() override {
        ++flushes;
        return 0;
    }
};

TEST(TokenScannerStreams, ReadsAsTheStreamsOwnGetWould) {
    FlushCounter counter;
    std::ostream prompt(&counter);
    std::istringstream tied("ab cd");
    tied.tie(&prompt);
    TokenScanner scanner(tied);
    scanner.ignoreWhitespace();
    // Three reads make this token: a, b, and the space that ends it. Each flushes the tied stream,
    // which gives the lower bound of 3 below.
    EXPECT_EQ(scanner.nextToken(), "ab");
    EXPECT_GE(counter.flushes, 3);  // the tied stream is flushed before every read
    EXPECT_EQ(scanner.nextToken(), "cd");

    std::istringstream stopped("ab cd ef");
    scanner.setInput(stopped);
    EXPECT_EQ(scanner.nextToken(), "ab");
    stopped.setstate(std::ios::failbit);  // a failed stream reads nothing more
    // The pushed-back space is skipped first, and then the read from the failed stream counts as
    // the end of the input.
    EXPECT_EQ(scanner.nextToken(), "");
    // Clearing the state is enough to go on, because the refused read took nothing from the stream
    // and c is still next.
    stopped.clear();
    EXPECT_EQ(scanner.nextToken(), "cd");
}

TEST(TokenScannerStreams, FileStreamAndStringTokensAgree) {
    std::string path = testing::TempDir() + "tokenscanner_file.txt";
    // Strings are not switched on below, so 'it' scans as three tokens and the open quote before
    // end is a plain character, not an error.
    std::string text = "alpha /* note */ 12.5e3 'it' <= \"end";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // it is opened for reading.
    std::ofstream(path) << text;
    std::ifstream file(path);
    TokenScanner fromFile(file), fromString(text);
    for (TokenScanner* scanner : {&fromFile, &fromString}) {
        scanner->ignoreWhitespace();
        scanner->ignoreComments();
        scanner->scanNumbers();
        scanner->addOperator("<=");
    }
    // The text gives eight tokens, so the limit of 10 does not cut either list.
    EXPECT_EQ(allTokens(fromFile, 10), allTokens(fromString, 10));
    std::remove(path.c_str());
}

// A buffer that hands out its text one byte at a time through its virtual
// calls, holding no bytes that a reader could take without them.
class ByteAtATimeBuffer : public std::streambuf {
public:
    explicit ByteAtATimeBuffer(std::string text) : text(std::move(text)) {}

protected:
    // Shows the next byte without moving on, and sets no get area, so the base class has to call
    // again for the following read. to_int_type keeps the byte ff distinct from eof.
    int_type underflow() override {
        return next < text.size() ? traits_type::to_int_type(text[next]) : traits_type::eof();
    }
    // The consuming read: next advances only when there was a byte, so it does not run past the
    // end of the text.
    int_type uflow() override {
        int_type ch = underflow();
        if (ch != traits_type::eof()) ++next;
        return ch;
    }
    // Answers only the question where the stream is now, an offset of 0 from the current place,
    // which is what tellg asks. Other seeks fail with -1.
    pos_type seekoff(off_type offset, std::ios::seekdir dir, std::ios::openmode) override {
        if (offset != 0 || dir != std::ios::cur) return pos_type(off_type(-1));
        return pos_type(off_type(next));
    }

private:
    std::string text;
    size_t next = 0;
};

// Tokens of every kind, with the runs of spaces, escapes and comments that
// the scanner takes in bulk, long enough to refill a file's buffer inside
// tokens.
std::string mixedText() {
    std::string text;
    // A fixed seed gives the same text in every run, so a failure can be repeated.
    unsigned seed = 99;
    // The unsigned arithmetic may wrap without harm. The division drops the low 16 bits, which
    // repeat in short cycles in a generator of this form.
    auto next = [&seed](unsigned n) { return (seed = seed * 1103515245u + 12345u) / 65536 % n; };
    // The pieces are joined with nothing between them, so neighbours can merge: "<" before "="
    // reads as the operator "<=", and "7" after "word" extends the word. Each piece closes the
    // string or comment it opens, which lets them come in any order without an unterminated
    // string.
    const std::vector<std::string> pieces = {
        "word",       "x_1", "12.5e-3", "7",  "\"str \\\"q\\\" \\\\\"",
        "'it''s'",    "<=",  "<",       "=",  "/* c */",
        "// line\n",  "\t",  "   ",     "\n", "\xe9\xff",
        "\"a\\\nb\"", "$$"};
    while (text.size() < 40000) text += pieces[next(unsigned(pieces.size()))];
    return text;
}

// What a scan gives: each token with the position after it, and every
// fifth token the byte that the stream's user finds next between tokens.
std::vector<std::string> scanWithPositions(std::istream& stream) {
    TokenScanner scanner(stream);
    configure(scanner, Setup{"wcns", {"<=", "<", "$$"}, "_"});
    std::vector<std::string> seen;
    for (std::string token = scanner.nextToken(); !token.empty(); token = scanner.nextToken()) {
        seen.push_back(visible(token) + " @" + std::to_string(scanner.getPosition()));
        // The peeks count as entries too: the first comes after five tokens, the next after four
        // more, when seen holds ten entries. A peek takes nothing from the stream, yet shows a
        // scanner that has read further ahead than it should.
        if (seen.size() % 5 == 0) seen.push_back("user peeks " + std::to_string(stream.peek()));
    }
    return seen;
}

TEST(TokenScannerStreams, BulkReadsAgreeWithReadsOfOneByteAtATime) {
    std::string text = mixedText();
    ByteAtATimeBuffer bytes(text);
    std::istream byteStream(&bytes);
    std::vector<std::string> expected = scanWithPositions(byteStream);
    // Guards against a scan that stops early for every kind of stream, where the short lists would
    // still agree.
    ASSERT_GT(expected.size(), 5000u);

    std::istringstream stringStream(text);
    EXPECT_EQ(scanWithPositions(stringStream), expected) << "string stream";

    std::string path = testing::TempDir() + "tokenscanner_bulk.txt";
    // Binary mode keeps the bytes, and with them the positions, the same as in the string.
    std::ofstream(path, std::ios::binary) << text;
    // These sizes are far below the 40000 bytes of text, so refills happen many times and at
    // different places in the tokens.
    for (std::streamsize bufferSize : {1, 7, 4096}) {
        std::vector<char> buffer(static_cast<size_t>(bufferSize));
        std::ifstream file;
        // The buffer is set before the file is opened, since a file buffer may ignore the call
        // afterwards. The vector is declared first so that it outlives the stream using it.
        file.rdbuf()->pubsetbuf(buffer.data(), bufferSize);
        file.open(path, std::ios::binary);
        EXPECT_EQ(scanWithPositions(file), expected) << "file buffer of " << bufferSize;
    }
    std::remove(path.c_str());
}

TEST_F(TokenScannerTest, PositionOnStringAndFileStreams) {
    std::string path = testing::TempDir() + "tokenscanner_position.txt";
    std::ofstream(path) << "abc def";
    std::ifstream file(path);
    TokenScanner fromFile(file), fromString("abc def");
    for (TokenScanner* scanner : {&fromString, &fromFile}) {
        SCOPED_TRACE(scanner == &fromFile ? "file stream" : "string stream");
        EXPECT_EQ(scanner->getPosition(), 0);
        EXPECT_EQ(scanner->nextToken(), "abc");
        EXPECT_EQ(scanner->getPosition(), 4);  // the space has been read and pushed back
        EXPECT_TRUE(scanner->hasMoreTokens());
        EXPECT_EQ(scanner->getPosition(), 3);  // where the saved space token began
        // The space token is still saved from hasMoreTokens, so this is the second save, and with
        // two saved tokens getPosition raises its error. Taking x and the space back makes it
        // usable again.
        scanner->saveToken("x");
        EXPECT_EQ(errorMessageOf([&] { scanner->getPosition(); }),
                  "Internal error: getPosition after two saves");
        EXPECT_EQ(scanner->nextToken(), "x");
        EXPECT_EQ(scanner->nextToken(), " ");
        EXPECT_EQ(scanner->nextToken(), "def");
        EXPECT_EQ(scanner->getPosition(), -1);  // the stream has read past its end
        scanner->saveToken("def");
        EXPECT_EQ(scanner->getPosition(), -1);  // an unknown position stays unknown
    }
    std::remove(path.c_str());
}

// A stream that gets more text after the scanner has met its end: an end of
// input that ended a number was pushed back and reads once more as the end,
// while one that ended a word was not.
TEST(TokenScannerStreams, EndOfInputPushedBackReadsAgainAsTheEnd) {
    struct Row {
        std::string options, text, more;
        Tokens expected;
    };
    for (const Row& row : {
             Row{"n", "12", " 3", {"12", "", " ", "3"}},
             Row{"n", "1e+", "5", {"1e+", "", "5"}},
             Row{"", "12", " 3", {"12", " ", "3"}},
         }) {
        SCOPED_TRACE(testing::Message() << "options '" << row.options << "' text '" << row.text
                                        << "' then '" << row.more << "'");
        // Opening at the end makes the later << append to the text instead of writing over its
        // start.
        std::stringstream stream(row.text, std::ios::in | std::ios::out | std::ios::ate);
        TokenScanner scanner(stream);
        configure(scanner, {row.options});
        Tokens tokens = {scanner.nextToken()};
        // Reading to the end left the stream in a failed state, in which neither the write below
        // nor a further read would do anything.
        stream.clear();
        stream << row.more;
        // Counts up to the expected size instead of stopping at an empty token, because in two
        // rows the empty token comes in the middle. It starts at 1 as the first token is already
        // taken.
        for (size_t i = 1; i < row.expected.size(); ++i) tokens.push_back(scanner.nextToken());
        EXPECT_EQ(visible(tokens), visible(row.expected))
            << "options '" << row.options << "' text '" << row.text << "' then '" << row.more
            << "'";
    }
}

// A stream buffer that reports a position past what an int holds.
class FarAwayBuffer : public std::stringbuf {
public:
    explicit FarAwayBuffer(std::string text) : std::stringbuf(std::move(text)) {}

protected:
    pos_type seekoff(off_type, std::ios::seekdir, std::ios::openmode) override {
        // 3 shifted left by 30 is 3221225472, above the 2147483647 that a 32-bit int can hold.
        // getPosition must give -1 for it, not a wrapped number.
        return pos_type(off_type(3) << 30);
    }
};

TEST(TokenScannerStreams, PositionPastTheIntRangeIsUnknown) {
    FarAwayBuffer buffer("abc def");
    std::istream stream(&buffer);
    TokenScanner scanner(stream);
    EXPECT_EQ(scanner.nextToken(), "abc");
    EXPECT_EQ(scanner.getPosition(), -1);
}

TEST_F(TokenScannerTest, VerifyToken) {
    TokenScanner scanner("abc abd x");
    scanner.ignoreWhitespace();
    EXPECT_EQ(errorMessageOf([&] { scanner.verifyToken("abc"); }), std::nullopt);
    EXPECT_EQ(errorMessageOf([&] { scanner.verifyToken("abc"); }),
              "Found \"abd\" when expecting \"abc\"");
    EXPECT_EQ(scanner.nextToken(), "x");  // the wrong token was consumed
    // The input is used up, so the token found is the empty one and the message shows it as a pair
    // of quotes.
    EXPECT_EQ(errorMessageOf([&] { scanner.verifyToken("y"); }), "Found \"\" when expecting \"y\"");
}

// The first character decides: "4x" is a NUMBER and "-x" an OPERATOR, and "'a" is a STRING without
// its closing quote. A single quote on its own is an OPERATOR, though, while a double quote on its
// own is a STRING. NUL and high bytes, a0 included, count as operators, not separators.
TEST(TokenScannerValues, TokenTypes) {
    struct Row {
        std::string token;
        TokenType type;
    };
    TokenScanner scanner;
    scanner.addWordCharacters("_");
    for (const Row& row : {
             Row{"", EOF_TOKEN},
             Row{" ", SEPARATOR},
             Row{"\n", SEPARATOR},
             Row{"abc", WORD},
             Row{"42", NUMBER},
             Row{"4x", NUMBER},
             Row{"+=", OPERATOR},
             Row{"'", OPERATOR},
             Row{"\"", STRING},
             Row{"'a'", STRING},
             Row{"'a", STRING},
             Row{"_x", WORD},
             Row{"-x", OPERATOR},
             Row{"\xc3\xa9", OPERATOR},
             Row{std::string(1, '\0'), OPERATOR},
             Row{"\xa0", OPERATOR},
         }) {
        SCOPED_TRACE(visible(row.token));
        EXPECT_EQ(scanner.getTokenType(row.token), row.type) << "'" << visible(row.token) << "'";
    }
    // A scanner without the added underscore, to show that WORD in the table came from
    // addWordCharacters.
    EXPECT_EQ(TokenScanner().getTokenType("_x"), OPERATOR);
}

// A numeric escape runs as long as its digits do: in \1018 the octal 101 is 65, an A, and the 8
// stays as text. With no valid digit the value is 0 and the character is kept, so \8 gives NUL and
// 8. An unknown escape such as \q gives the character itself.
TEST(TokenScannerValues, StringValues) {
    struct Row {
        std::string token, value;
    };
    // Built from a count, because a literal "\0" would convert to an empty string.
    const std::string nul(1, '\0');
    for (const Row& row : {
             Row{"\"\\n\"", "\n"},
             Row{"'\\a\\b\\f\\n\\r\\t\\v'", "\a\b\f\n\r\t\v"},
             Row{"\"\\\"\\'\\\\\"", "\"'\\"},
             Row{"\"\\101\"", "A"},
             Row{"\"\\x41\"", "A"},
             Row{"\"\\q\"", "q"},
             Row{"\"\\x4g\"", "\x04g"},
             Row{"\"\\8\"", nul + "8"},
             Row{"\"\\9x\"", nul + "9x"},
             Row{"\"\\xg\"", nul + "g"},
             Row{"\"\\X41\"", "X41"},
             Row{"\"\\0\"", nul},
             Row{"\"\\1018\"", "A8"},
             Row{"\"\\x4A\\x4a\"", "JJ"},
             Row{"\"\\501\"", "A"},       // 0501 = 321, whose low 8 bits are 65
             Row{"\"\\x1234541\"", "A"},  // only the low 8 bits count, however many digits
             Row{"\"\\777777777777777777777\"", "\xff"},
             Row{"abc", "abc"},
             Row{"\"\"", ""},
             Row{"\"", "\""},
             Row{"'", "'"},
             Row{"\"ab", "a"},  // the last character is dropped whatever it is
             Row{"a\\nb", "a\nb"},
             // A backslash at the end takes the character after the text:
             // the closing quote, or NUL in a token without quotes.
             Row{"\"a\\\"", "a\""},
             Row{"'a\\'", "a'"},
             Row{"abc\\", "abc" + nul},
             Row{"\"\\\"", "\""},
             Row{"'\\5", "\x05"},
             Row{"'\\x", nul},
             Row{"\"caf\xc3\xa9\\\xff\"", "caf\xc3\xa9\xff"},
         }) {
        SCOPED_TRACE(visible(row.token));
        EXPECT_EQ(visible(TokenScanner().getStringValue(row.token)), visible(row.value))
            << "'" << visible(row.token) << "'";
    }
}

// Inputs that a data file might hold: each must scan to its end without a
// crash, a hang, or a lost character.
struct HugeInput {
    const char* name;
    std::string options;
    std::string text;
    size_t tokens;   // number of tokens expected
    size_t longest;  // length of the longest token
};

TEST(TokenScannerBadInput, HugeInputsScanToTheEnd) {
    // Two million tokens of one character each; brackets are not paired by the scanner, so depth
    // should cost it nothing.
    std::string nested = std::string(1000000, '[') + std::string(1000000, ']');
    std::string longString = "\"" + std::string(1000000, 'x') + "\"";
    for (const HugeInput& row : {
             HugeInput{"4 MB word", "ws", std::string(4 << 20, 'a'), 1, 4 << 20},
             HugeInput{"4 MB of digits", "wn", std::string(4 << 20, '7'), 1, 4 << 20},
             HugeInput{"million-character string", "ws", longString, 1, longString.size()},
             HugeInput{"million nested brackets", "ws", nested, nested.size(), 1},
             HugeInput{"unterminated comment", "wc", "a /*" + std::string(4 << 20, '*'), 1, 1},
             HugeInput{"long line comment", "c", "a//" + std::string(4 << 20, 'x'), 1, 1},
         }) {
        SCOPED_TRACE(row.name);
        TokenScanner scanner(row.text);
        configure(scanner, {row.options});
        // Keeps only the count and the greatest length, so a failure prints two numbers instead of
        // megabytes of text. Where one token is expected, its full length shows that no character
        // was lost.
        size_t count = 0, longest = 0;
        for (std::string token = scanner.nextToken(); !token.empty(); token = scanner.nextToken()) {
            ++count;
            longest = std::max(longest, token.size());
        }
        EXPECT_EQ(count, row.tokens) << row.name;
        EXPECT_EQ(longest, row.longest) << row.name;
    }
}

}  // namespace
