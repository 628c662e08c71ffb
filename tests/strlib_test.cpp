/*
 * Checks conversions between text and numbers, case changes, prefix and suffix tests and trimming.
 * Small tables pin chosen results and error messages; for numbers, generated input is also
 * compared with the standard streams, which serve as the reference. The random generators have
 * fixed seeds, so a failure can be repeated. Rejections are seen through errorMessageOf, whose
 * optional is empty when the call raised no error.
 */
#include "strlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <sstream>

#include "catchable.h"
#include "locales.h"

namespace {

using StrlibTest = CatchableErrors;

TEST_F(StrlibTest, StringToIntegerAccepts) {
    struct Row {
        std::string text;
        int value;
    };
    // The lowest int is written -2147483647 - 1 because 2147483648 by itself does not fit an int.
    // The last row has far more digits than an int needs but the value 12: the value is limited,
    // not the length.
    for (const Row& row :
         {Row{"42", 42}, Row{"  42  ", 42}, Row{"\t\n42\r\v\f", 42}, Row{"+7", 7}, Row{"007", 7},
          Row{"-0", 0}, Row{"2147483647", 2147483647}, Row{"-2147483648", -2147483647 - 1},
          Row{"000000000000000000000012", 12}}) {
        EXPECT_EQ(stringToInteger(row.text), row.value) << "'" << row.text << "'";
    }
}

TEST_F(StrlibTest, StringToIntegerRejectsWithTheTextInTheMessage) {
    // The first values past either end of int are among these. The literal with \xa0 is split
    // before the 1 because a hexadecimal escape would take in the digit after it.
    for (std::string text : {"", " ", "-", "+", "12abc", "4 2", "0x1A", "2147483648", "-2147483649",
                             "99999999999999999999", "+-1", "- 1", "1.0",
                             "\xa0"
                             "1",
                             "1\xa0", "abc", "1e3"}) {
        EXPECT_EQ(errorMessageOf([&] { stringToInteger(text); }),
                  "stringToInteger: Illegal integer format (" + text + ")")
            << "'" << text << "'";
    }
}

// The fast conversion must agree with the standard stream extraction that
// defines it, on strings built from the characters that matter.
TEST_F(StrlibTest, StringToIntegerAgreesWithStreamExtraction) {
    std::mt19937 random(12345);
    const std::string alphabet = "0123456789+- \t\nx.";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Up to eleven characters, one more than the ten digits of the largest int, so overflow
        // can turn up as well as empty text.
        int length = int(random() % 12);
        for (int j = 0; j < length; ++j) text += alphabet[random() % alphabet.size()];
        std::istringstream in(text);
        int expected = 0;
        bool valid = bool(in >> expected);
        if (valid) {
            in >> std::ws;
            // Asks for eof() and not for the stream's state: when the number itself reached the
            // end of the text, std::ws sets failbit although the text is valid. "12 " gets to the
            // end, while "1 2" stops at the 2 and is invalid.
            valid = in.eof();
        }
        // The inner comparison is reached only if the text is accepted; the check below catches
        // text wrongly accepted or rejected.
        auto message = errorMessageOf([&] { EXPECT_EQ(stringToInteger(text), expected); });
        EXPECT_EQ(!message.has_value(), valid) << "'" << text << "'";
    }
}

TEST_F(StrlibTest, IntegerRoundTripOverRandomInts) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> any(std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max());
    for (int i = 0; i < 100000; ++i) {
        int n = any(random);
        std::string text = integerToString(n);
        ASSERT_EQ(text, std::to_string(n));
        ASSERT_EQ(stringToInteger(text), n);
    }
    // The random draws need not hit the lowest int, which has no positive counterpart, so it gets
    // its own check.
    EXPECT_EQ(integerToString(-2147483647 - 1), "-2147483648");
}

TEST_F(StrlibTest, RealToStringForms) {
    struct Row {
        double value;
        std::string text;
    };
    // Six significant digits, as in the streams' default format: 123456 keeps its form, while
    // 1234567 would need a seventh and becomes 1.23457E+06.
    for (const Row& row :
         {Row{0.1, "0.1"}, Row{100, "100"}, Row{3.14159265, "3.14159"}, Row{1234567, "1.23457E+06"},
          Row{0.00001, "1E-05"}, Row{1e21, "1E+21"}, Row{-0.0, "-0"}, Row{2.5, "2.5"},
          Row{123456, "123456"}, Row{std::numeric_limits<double>::infinity(), "INF"},
          Row{1e-300, "1E-300"}}) {
        EXPECT_EQ(realToString(row.value), row.text) << row.value;
    }
}

TEST_F(StrlibTest, StringToRealAcceptsAndRejects) {
    struct Row {
        std::string text;
        double value;
    };
    for (const Row& row : {Row{"3.5", 3.5}, Row{".5", 0.5}, Row{"5.", 5}, Row{"-2.5E-3", -2.5e-3},
                           Row{"1e3", 1000}, Row{" 7 ", 7}, Row{"+1", 1}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stringToReal(row.text), row.value) << row.text;
    }
    // nan and inf must be refused although strtod takes them, and so must an exponent without
    // digits.
    for (std::string text : {"3.5abc", "1,5", "", " ", "e5", "1e", "--1", "1.2.3", "nan", "inf"}) {
        EXPECT_EQ(errorMessageOf([&] { stringToReal(text); }),
                  "stringToReal: Illegal floating-point format (" + text + ")")
            << text;
    }
}

std::vector<double> generatedReals() {
    std::mt19937_64 random(7);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        double mantissa = std::uniform_real_distribution<double>(-10, 10)(random);
        // The powers of two run from -100 to 99, so the magnitudes spread over some sixty powers
        // of ten.
        values.push_back(std::ldexp(mantissa, int(random() % 200) - 100));
    }
    return values;
}

TEST_F(StrlibTest, RealConversionsMatchStandardStreamsForGeneratedValues) {
    for (double value : generatedReals()) {
        std::ostringstream general;
        general << std::uppercase << value;
        ASSERT_EQ(realToString(value), general.str());
        std::ostringstream exact;
        // Seventeen significant digits tell any double from its neighbours, so reading the text
        // back must give exactly the same value.
        exact.precision(17);
        exact << value;
        ASSERT_EQ(stringToReal(exact.str()), value) << exact.str();
    }
}

// The reference for stringToReal: the stream extraction in the "C" locale
// that the fast conversion replaces, with the same white-space rule after it.
std::optional<double> streamReal(const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    if (!(in >> value)) return std::nullopt;
    // An int, so that EOF differs from every byte. What follows the number must be white space up
    // to the end: "1.5x" gives no value.
    for (int c = in.get(); c != EOF; c = in.get()) {
        if (!std::isspace(char(c), std::locale::classic())) return std::nullopt;
    }
    return value;
}

// Text of x with every digit that tells it apart from its neighbours, and
// more: the decimal expansion that printf gives a long double is exact.
std::string exactText(long double x) {
    char text[200];
    std::snprintf(text, sizeof text, "%.80Le", x);
    return text;
}

// Numbers round which a conversion can slip: signs, points and exponents in
// every form, white space and stray bytes at every position, 17- and 18-digit
// mantissas, values halfway between two doubles and just off halfway,
// subnormals, and values at and past both ends of the range.
std::vector<std::string> conversionTable() {
    std::vector<std::string> table;
    for (std::string sign : {"", "+", "-", "++", "+-", "-+"}) {
        for (std::string mantissa :
             {"", "0", "00", "1", "12", "12.", ".5", "1.5", ".", "0.0", "007.250", "1.2.3"}) {
            for (std::string exponent :
                 {"", "e", "E", "e+", "e-", "e5", "E+05", "e-7", "e1.5", "e+-1", "ee1",
                  "e0000000000000000000003", "e+400", "e-400", "e99999999999999999999"}) {
                table.push_back(sign + mantissa + exponent);
            }
        }
    }
    // The count must match the literal, 13 bytes without its terminator. The zero byte is added
    // separately as one more stray byte.
    const std::string bytes = std::string(" \t\n\v\f\rx.,e+-\xa0", 13) + '\0';
    for (std::string base : {"1.5e3", "-2", ".5", "7."}) {
        // Includes base.size(), so a byte also goes after the last character: "-2" has three
        // places, each tried with 14 bytes.
        for (size_t at = 0; at <= base.size(); ++at) {
            for (char byte : bytes) table.push_back(base.substr(0, at) + byte + base.substr(at));
        }
    }
    for (std::string word : {"inf", "-inf", "nan", "infinity", "NAN", "0x1A", "0x1p3", "1e", "1e+",
                             "e5", " ", "", "1 2", "1_000"}) {
        table.push_back(word);
    }
    std::mt19937_64 random(2024);
    auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += char('0' + random() % 10);
        return text;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string mantissa = digits(17 + i % 2);
        mantissa.insert(random() % (mantissa.size() + 1), ".");
        // The exponents run from -340 to 319, past both ends of a double's range.
        table.push_back(mantissa + "e" + std::to_string(int(random() % 660) - 340));
    }
    for (int i = 0; i < 2000; ++i) {
        // The powers of two run from -1075 to 1022. At the bottom low is subnormal or rounds to
        // zero; at the top 2 * low + 1 is still finite, so nextafter has a target above low in
        // every case.
        double low = std::ldexp(std::uniform_real_distribution<double>(1, 2)(random),
                                int(random() % 2098) - 1075);
        double high = std::nextafter(low, 2 * low + 1);
        // The cast comes before the sum so that the sum is done in long double: the midpoint needs
        // one bit more than a double holds and would otherwise round to low or high.
        long double halfway = ((long double)low + high) / 2;
        std::string exact = exactText(halfway);
        table.push_back(exact);
        // The first 19 characters are the point and 18 significant digits. Cutting there and
        // putting the exponent back gives a value at or just below halfway.
        table.push_back(exact.substr(0, 19) + exact.substr(exact.find('e')));
        table.push_back(exactText(std::nextafter(halfway, 0.0L)));
        table.push_back(exactText(std::nextafter(halfway, 2 * halfway + 1)));
    }
    // The smallest subnormal is about 4.94e-324. The two entries that begin with 2.47 lie just
    // under and just over half of it, where rounding to nearest changes from zero to that
    // subnormal.
    for (std::string edge :
         {"1.7976931348623157e308", "1.7976931348623158e308", "1.797693134862315807e308",
          "1.7976931348623159e308", "1e308", "1e309", "-1e309", "2.2250738585072014e-308",
          "2.2250738585072011e-308", "4.9406564584124654e-324", "2.4703282292062327e-324",
          "2.4703282292062328e-324", "1e-320", "1e-324", "-1e-400", "0e999999", "-0",
          "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649"
          "017977587207096330286416692887910946555547851940402630657488671505820681908902000708383"
          "676273854845817711531764475730270069855571366959622842914819860834936475292719074168444"
          "365510704342711559699508093042880177904174497792"}) {
        table.push_back(edge);
    }
    return table;
}

// Compares bytes because == takes 0.0 and -0.0 as equal and would miss a lost sign.
bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(StrlibTest, StringToRealAgreesWithStreamExtraction) {
    for (const std::string& text : conversionTable()) {
        SCOPED_TRACE("'" + text + "'");
        std::optional<double> expected = streamReal(text);
        double value = 0;
        auto message = errorMessageOf([&] { value = stringToReal(text); });
        if (expected) {
            ASSERT_FALSE(message.has_value()) << *message;
            ASSERT_TRUE(sameDouble(value, *expected)) << value << " != " << *expected;
        } else {
            // An empty optional differs from any string, so text that is wrongly accepted fails
            // here too.
            ASSERT_EQ(message, "stringToReal: Illegal floating-point format (" + text + ")");
        }
    }
}

TEST_F(StrlibTest, ConversionsIgnoreTheGlobalLocale) {
    GroupedCommaLocale locale;
    std::string big = integerToString(1234567);
    std::string real = realToString(2.5);
    double parsed = stringToReal("2.5");
    // A conversion that followed a decimal comma would accept this text and refuse "2.5".
    auto rejected = errorMessageOf([] { stringToReal("2,5"); });
    int integer = stringToInteger("1234567");
    EXPECT_EQ(big, "1234567");
    EXPECT_EQ(real, "2.5");
    EXPECT_EQ(parsed, 2.5);
    EXPECT_TRUE(rejected.has_value());
    EXPECT_EQ(integer, 1234567);
}

TEST_F(StrlibTest, CaseChangesTouchOnlyAsciiLetters) {
    std::string mixed = "aZ09_ \xe9\xc9\x80\xff";
    EXPECT_EQ(toUpperCase(mixed), "AZ09_ \xe9\xc9\x80\xff");
    EXPECT_EQ(toLowerCase(mixed), "az09_ \xe9\xc9\x80\xff");
    EXPECT_TRUE(equalsIgnoreCase("HeLLo", "hEllO"));
    // Both orders are tried, since a comparison over the length of one string alone would accept a
    // prefix in one of them.
    EXPECT_FALSE(equalsIgnoreCase("hello", "hell"));
    EXPECT_FALSE(equalsIgnoreCase("hell", "hello"));
    EXPECT_FALSE(equalsIgnoreCase("\xe9", "\xc9"));
    EXPECT_TRUE(equalsIgnoreCase("", ""));
}

TEST_F(StrlibTest, PrefixAndSuffixTests) {
    struct Row {
        std::string str, affix;
        bool starts, ends;
    };
    for (const Row& row :
         {Row{"hello", "he", true, false}, Row{"hello", "lo", false, true},
          Row{"hello", "", true, true}, Row{"", "", true, true}, Row{"he", "hello", false, false},
          Row{"lo", "hello", false, false}, Row{"hello", "hello", true, true}}) {
        EXPECT_EQ(startsWith(row.str, row.affix), row.starts) << row.str << "/" << row.affix;
        EXPECT_EQ(endsWith(row.str, row.affix), row.ends) << row.str << "/" << row.affix;
    }
    // Includes the zero byte, which could match the terminator of the empty string if the length
    // were not checked.
    for (int c = 0; c < 256; ++c) {
        EXPECT_FALSE(startsWith("", char(c)));
        EXPECT_FALSE(endsWith("", char(c)));
    }
    EXPECT_TRUE(startsWith("xy", 'x'));
    EXPECT_FALSE(startsWith("xy", 'y'));
    EXPECT_TRUE(endsWith("xy", 'y'));
    EXPECT_FALSE(endsWith("xy", 'x'));
}

TEST_F(StrlibTest, TrimRemovesOnlyOuterWhiteSpace) {
    struct Row {
        std::string text, trimmed;
    };
    // Text of white space alone becomes empty, and the byte \xa0 stays because it does not count
    // as white space.
    for (const Row& row : {Row{"", ""}, Row{" \t\n\v\f\r", ""}, Row{"  a b  ", "a b"},
                           Row{"x", "x"}, Row{"\xa0x\xa0", "\xa0x\xa0"}, Row{"a\n", "a"}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(trim(row.text), row.trimmed) << "'" << row.text << "'";
    }
}

}  // namespace
