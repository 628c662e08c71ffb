/*
 * Checks how setConsoleFont and setConsoleSize change the global values pointSize, pixelWidth and
 * pixelHeight. These are shared by all the tests, so the fixture writes 18, 600 and 300 into them
 * before and after each one. Tables of inputs cover the parsing of the font name and the rounding
 * of the sizes, and further checks make sure that neither call disturbs what the other one sets.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The settings reach the application frame, which needs a user program.
int Main() { return 0; }

namespace {

// Puts the three console values back to their load-time state around each test.
class ConsoleSettings : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        pointSize = 18;
        pixelWidth = 600;
        pixelHeight = 300;
    }
};

TEST_F(ConsoleSettings, ValuesAtLoad) {
    EXPECT_EQ(pointSize, 18);
    EXPECT_EQ(pixelWidth, 600);
    EXPECT_EQ(pixelHeight, 300);
}

// The number may have a blank or a sign before it and other text after it: "Monaco--3" gives -3. A
// name without a family, without a number, or with one beyond the range of int leaves the size at
// 18.
TEST_F(ConsoleSettings, FontNameGivesThePointSizeOnlyAsFamilyHyphenNumber) {
    struct Row {
        const char* font;
        int expectedSize;
    };
    const Row rows[] = {
        {"Monaco-12", 12},
        {"Monaco-12pt", 12},
        {"Monaco- 14", 14},
        {"Monaco-+9", 9},
        {"Monaco--3", -3},
        {"Courier New-20-BOLD", 20},
        {"Courier-BOLD-18", 18},
        {"Monaco", 18},
        {"-12", 18},
        {"", 18},
        {"Monaco-", 18},
        {"Monaco-x12", 18},
        {"Monaco-+", 18},
        {"Monaco-2147483647", 2147483647},
        {"Monaco-2147483648", 18},
        {"Monaco-99999999999999999999", 18},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.font);
        // The fixture resets once per test, not per row. Without this line the 2147483647 of one
        // row would still stand when the next expects 18.
        pointSize = 18;
        setConsoleFont(row.font);
        EXPECT_EQ(pointSize, row.expectedSize) << '"' << row.font << '"';
    }
}

TEST_F(ConsoleSettings, FontCallLeavesTheStoredSize) {
    setConsoleSize(1000, 700);
    setConsoleFont("Monaco-12");
    EXPECT_EQ(pixelWidth, 1000);
    EXPECT_EQ(pixelHeight, 700);
    EXPECT_EQ(pointSize, 12);
}

// 99.4 + 0.5 is 99.9 and gives 99, while -1.7 + 0.5 is -1.2 and gives -1, where rounding to the
// nearest would give -2. Not-a-number becomes 0, and values outside the range of int stop at its
// limits.
TEST_F(ConsoleSettings, SizeIsRoundedByAddingAHalfAndTruncating) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double huge = 1e300;
    struct Row {
        double width, height;
        int expectedWidth, expectedHeight;
    };
    const Row rows[] = {
        {99.5, 99.4, 100, 99},
        {1000, 700, 1000, 700},
        {0.49, 0, 0, 0},
        {-1.7, -0.2, -1, 0},
        {nan, huge, 0, std::numeric_limits<int>::max()},
        {-huge, 2147483646.6, std::numeric_limits<int>::min(), 2147483647},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        setConsoleSize(row.width, row.height);
        EXPECT_EQ(pixelWidth, row.expectedWidth) << row.width;
        EXPECT_EQ(pixelHeight, row.expectedHeight) << row.height;
        EXPECT_EQ(pointSize, 18) << "a size call keeps the font";
    }
}

}  // namespace
