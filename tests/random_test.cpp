/*
 * Checks the random functions at three levels: the two generators against known sequences, the
 * public functions under fixed seeds, and a separate program that takes its seed from RANDOM_SEED.
 * Exact sequences pin down the numbers themselves, while chi-square sums check that ranges, reals
 * and chances are evenly spread. The in-process cases share one generator state, so those that
 * depend on particular numbers or counts set a seed first. The remaining cases cover ranges at the
 * limits of their types and the messages for bad arguments.
 */
#include "random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catchable.h"
#include "private/randompriv.h"
#include "subprocess.h"

namespace {

using RandomTest = CatchableErrors;

// Calls draw in order, so element i is the result of call i + 1. The callable is copied, so a
// lambda over a local generator must capture it by reference if the caller's generator is to
// advance.
template <typename Draw>
std::vector<decltype(std::declval<Draw>()())> draws(int count, Draw draw) {
    std::vector<decltype(draw())> values;
    for (int i = 0; i < count; i++) values.push_back(draw());
    return values;
}

// The sequences published with the two generators.
TEST(RandomGenerators, MatchTheirPublishedSequences) {
    random_private::SplitMix64 mix(1234567);
    EXPECT_EQ(draws(5, [&] { return mix.next(); }),
              (std::vector<std::uint64_t>{6457827717110365317u, 3203168211198807973u,
                                          9817491932198370423u, 4593380528125082431u,
                                          16408922859458223821u}));
    // The small state can be followed by hand: the first output is 2 * 5 rotated left by 7 bits,
    // 1280, times 9, which is 11520. The step then turns the second word into 0, and so the second
    // output is 0.
    random_private::Xoshiro256StarStar xoshiro({1, 2, 3, 4});
    EXPECT_EQ(draws(10, [&] { return xoshiro.next(); }),
              (std::vector<std::uint64_t>{11520u, 0u, 1509978240u, 1215971899390074240u,
                                          1216172134540287360u, 607988272756665600u,
                                          16172922978634559625u, 8476171486693032832u,
                                          10595114339597558777u, 2904607092377533576u}));
}

// Shared by the in-process case and the runs of the separate program, so both must turn seed 42
// into the same rolls from 1 to 100.
const std::vector<int> kSeed42Dice = {9, 38, 69, 93, 100, 77, 72, 86, 77, 59, 69, 30};

// The numbers depend on the generator, on how a seed fills its state and on how its bits become a
// range, so a change to any of these shows up here. Seed 42 comes back at the end to show that
// setting a seed leaves nothing over from earlier draws.
TEST_F(RandomTest, ASeedGivesItsOwnFixedSequence) {
    setRandomSeed(42);
    EXPECT_EQ(draws(12, [] { return randomInteger(1, 100); }), kSeed42Dice);
    setRandomSeed(-1);
    EXPECT_EQ(draws(12, [] { return randomInteger(0, 9); }),
              (std::vector<int>{5, 7, 5, 7, 5, 7, 3, 7, 6, 6, 2, 0}));
    setRandomSeed(7);
    EXPECT_EQ(draws(3, [] { return randomReal(0, 1); }),
              (std::vector<double>{0.7005764821796896, 0.2787512294737843, 0.8396274618764198}));
    setRandomSeed(42);
    EXPECT_EQ(draws(12, [] { return randomInteger(1, 100); }), kSeed42Dice);
}

// Separates by single spaces with none at the end, as the program prints its rolls: {9, 38} gives
// "9 38" and a newline.
std::string diceLine(const std::vector<int>& dice) {
    std::string line;
    for (int die : dice) line += (line.empty() ? "" : " ") + std::to_string(die);
    return line + "\n";
}

// std::nullopt runs the program without the variable, which differs from an empty string: that one
// is a value, and it is refused.
ProcessResult runRandomProgram(std::optional<std::string> seed) {
    ProcessOptions options = plainMode();
    options.environment["RANDOM_SEED"] = seed;
    return runProcess({RANDOM_PROGRAM}, options);
}

TEST(RandomSeedVariable, GivesTheSameNumbersInEveryRun) {
    for (int run = 0; run < 2; run++) {
        ProcessResult result = runRandomProgram("42");
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_EQ(result.standardOutput, diceLine(kSeed42Dice)) << "run " << run;
    }
    // Unseeded runs have to differ. Twelve rolls of 1 to 100 agree by chance once in 100 to the
    // power of 12 pairs of runs.
    ProcessResult first = runRandomProgram(std::nullopt);
    ProcessResult second = runRandomProgram(std::nullopt);
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_NE(first.standardOutput, second.standardOutput) << "without RANDOM_SEED";
}

TEST(RandomSeedVariable, OtherTextEndsTheProgram) {
    // The whole text has to be a number: a leading space, a trailing letter and a fraction are
    // refused, and so is a number too large for 64 bits. Empty standard output shows that the seed
    // is checked before any roll is printed.
    for (std::string text : {"abc", "", "12x", " 42", "4.2", "99999999999999999999"}) {
        ProcessResult result = runRandomProgram(text);
        EXPECT_EQ(result.exitStatus, 1) << text;
        EXPECT_EQ(result.standardError, "Error: RANDOM_SEED: not a whole number: " + text + "\n");
        EXPECT_EQ(result.standardOutput, "") << text;
    }
}

/// Pearson's statistic for counts that should each be expected.
double chiSquare(const std::vector<long>& counts, double expected) {
    double sum = 0;
    for (long count : counts) sum += (count - expected) * (count - expected) / expected;
    return sum;
}

// With a fixed seed these cannot flake. The limits are the 0.1 % points of
// the chi-square distribution (2 and 5 degrees of freedom).
constexpr double kChiSquare2 = 13.82, kChiSquare5 = 20.52;

TEST_F(RandomTest, DiceAreEven) {
    setRandomSeed(2024);
    const int rolls = 60000;
    std::vector<long> faces(6);
    for (int i = 0; i < rolls; i++) faces[size_t(randomInteger(1, 6) - 1)]++;
    // Each face is expected 10,000 times. Faces that are all off by 150 add up to 6 * 2.25 = 13.5
    // and pass; all off by 200 they give 24 and fail.
    EXPECT_LT(chiSquare(faces, rolls / 6.0), kChiSquare5) << testing::PrintToString(faces);
}

// A range of 3 * 2^30 values: reducing 32 random bits modulo the range
// would make the lowest third twice as likely as each of the others, and the
// multiply and shift without its rejection would favour one value in three.
TEST_F(RandomTest, AWideRangeIsEvenByThirdsAndByResidues) {
    setRandomSeed(99);
    const long third = 1L << 30;
    const int draws = 30000;
    std::vector<long> thirds(3), residues(3);
    for (int i = 0; i < draws; i++) {
        // The range runs from -2^31 to 2^30 - 1. Its size, 3,221,225,472, does not fit an int, so
        // the offset from INT_MIN is computed in long.
        long offset = long(randomInteger(INT_MIN, int(INT_MIN + 3 * third - 1))) - INT_MIN;
        ASSERT_GE(offset, 0);
        ASSERT_LT(offset, 3 * third);
        thirds[size_t(offset / third)]++;
        // Multiply and shift works like x * 3 / 4 here, sending 0, 1, 2, 3 to 0, 0, 1, 2, so
        // without rejection residue 0 would come twice as often. The thirds would still look even,
        // hence the second count.
        residues[size_t(offset % 3)]++;
    }
    EXPECT_LT(chiSquare(thirds, draws / 3.0), kChiSquare2) << testing::PrintToString(thirds);
    EXPECT_LT(chiSquare(residues, draws / 3.0), kChiSquare2) << testing::PrintToString(residues);
}

TEST_F(RandomTest, RealsAndChancesAreEven) {
    setRandomSeed(5);
    const int draws = 60000;
    std::vector<long> sixths(6);
    for (int i = 0; i < draws; i++) {
        double x = randomReal(-3, 3);
        ASSERT_GE(x, -3);
        ASSERT_LT(x, 3);
        // floor(x) runs from -3 to 2 for x in [-3, 3), so adding 3 gives an index from 0 to 5.
        sixths[size_t(std::floor(x) + 3)]++;
    }
    EXPECT_LT(chiSquare(sixths, draws / 6.0), kChiSquare5) << testing::PrintToString(sixths);
    long heads = 0;
    for (int i = 0; i < draws; i++) heads += randomChance(0.25);
    // Counting heads three times makes both entries 45,000 when the chance is exact. With d heads
    // too many or too few the sum is 10 * d * d / 45,000, so d may be at most 249.
    std::vector<long> outcomes = {heads * 3, (draws - heads)};
    EXPECT_LT(chiSquare(outcomes, draws * 0.75), kChiSquare2) << heads << " of " << draws;
}

TEST_F(RandomTest, RangesAtTheirLimits) {
    setRandomSeed(3);
    for (int i = 0; i < 100; i++) EXPECT_EQ(randomInteger(5, 5), 5);
    std::vector<int> top = draws(100, [] { return randomInteger(INT_MAX - 1, INT_MAX); });
    for (int x : top) ASSERT_GE(x, INT_MAX - 1);
    EXPECT_GT(std::count(top.begin(), top.end(), INT_MAX), 20);
    EXPECT_GT(std::count(top.begin(), top.end(), INT_MAX - 1), 20);
    // This range has 2^32 values, a count that 32 bits cannot hold, so computing it as high - low
    // + 1 in 32 bits would give 0.
    std::vector<int> whole = draws(100, [] { return randomInteger(INT_MIN, INT_MAX); });
    EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](int x) { return x < 0; }), 20);
    EXPECT_GT(std::count_if(whole.begin(), whole.end(), [](int x) { return x > 0; }), 20);

    // 1.0 is the only double from 1 up to but not including the next one, so a result rounded up
    // to high would show at once.
    double justAboveOne = std::nextafter(1.0, 2.0);
    for (int i = 0; i < 100; i++) EXPECT_EQ(randomReal(1, justAboveOne), 1.0);
    for (int i = 0; i < 1000; i++) {
        // high - low overflows to infinity here, so scaling a fraction by that difference would
        // not give finite results.
        double x = randomReal(-DBL_MAX, DBL_MAX);
        ASSERT_TRUE(std::isfinite(x));
        ASSERT_LT(x, DBL_MAX);
    }
    for (int i = 0; i < 1000; i++) {
        EXPECT_FALSE(randomChance(0));
        EXPECT_TRUE(randomChance(1));
    }
}

TEST_F(RandomTest, BadRangesAreErrors) {
    struct Row {
        std::string call;
        std::function<void()> run;
        std::string message;
    };
    // Equal bounds are an error for reals, whose high end is excluded, but not for integers. NaN
    // compares false with everything, so the check for finite numbers has to come before the one
    // for order to give the message expected here.
    for (const Row& row : {
             Row{"randomInteger(6, 1)", [] { randomInteger(6, 1); },
                 "randomInteger: low (6) is greater than high (1)"},
             Row{"randomInteger(0, -2147483648)", [] { randomInteger(0, INT_MIN); },
                 "randomInteger: low (0) is greater than high (-2147483648)"},
             Row{"randomReal(1, 1)", [] { randomReal(1, 1); },
                 "randomReal: low (1) is not less than high (1)"},
             Row{"randomReal(2.5, -1)", [] { randomReal(2.5, -1); },
                 "randomReal: low (2.5) is not less than high (-1)"},
             Row{"randomReal(0, inf)", [] { randomReal(0, INFINITY); },
                 "randomReal: low and high must be finite numbers"},
             Row{"randomReal(nan, 1)", [] { randomReal(NAN, 1); },
                 "randomReal: low and high must be finite numbers"},
             Row{"randomChance(-0.5)", [] { randomChance(-0.5); },
                 "randomChance: the probability (-0.5) is not from 0 to 1"},
             Row{"randomChance(1.5)", [] { randomChance(1.5); },
                 "randomChance: the probability (1.5) is not from 0 to 1"},
             Row{"randomChance(nan)", [] { randomChance(NAN); },
                 "randomChance: the probability (NAN) is not from 0 to 1"},
         }) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(errorMessageOf(row.run), row.message) << row.call;
    }
}

}  // namespace
