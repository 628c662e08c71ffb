// The graphics window in memory (no display needed): the colour
// conversions, the pixels of every shape, the painter and the drawing lock.
#include "gwindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "catchable.h"
#include "pixelset.h"
#include "private/gplatform.h"

namespace {

// Builds the Vector that the polygon calls take, keeping the order of the list because that order
// is the outline.
Vector<GPoint> points(std::initializer_list<GPoint> list) {
    Vector<GPoint> result;
    for (const GPoint& p : list) result.add(p);
    return result;
}

// ---- Colour names and "#" forms -------------------------------------------

class ColorConversion : public CatchableErrors {};

// The rows show that case, spaces and underscores do not matter in a name. After "#" the digits
// are read as hexadecimal, with an optional 0x and with blanks allowed before or after them. More
// than six digits are accepted while the value fits, as 7fffffff does. Empty text gives -1, the
// value that stands for no colour.
TEST_F(ColorConversion, NamesAndHexFormsGiveTheirValues) {
    struct Row {
        const char* text;
        int rgb;
    } rows[] = {
        {"RED", 0xFF0000},        {" Dark_Gray ", 0x595959},  {"Light Gray", 0xBFBFBF},
        {"LIGHT_GRAY", 0xBFBFBF}, {"lightGray", 0xBFBFBF},    {"black", 0x000000},
        {"gray", 0x999999},       {"white", 0xFFFFFF},        {"yellow", 0xFFFF00},
        {"green", 0x00FF00},      {"cyan", 0x00FFFF},         {"blue", 0x0000FF},
        {"magenta", 0xFF00FF},    {"orange", 0xFFC800},       {"pink", 0xFFAFAF},
        {"#ff8000", 0xFF8000},    {"#FF8000 ", 0xFF8000},     {"#FF", 0xFF},
        {"#0x10", 0x10},          {"# 7fffffff", 0x7FFFFFFF}, {"", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(convertColorToRGB(row.text), row.rgb) << '"' << row.text << '"';
    }
}

// Blanks inside the digits, a missing number, other characters and a value too big for an int are
// all refused. The message quotes the argument untouched, so " Dark Grey" leaves two spaces after
// the dash although lookup ignores blanks.
TEST_F(ColorConversion, BadFormsAndUnknownNamesFailWithTheTextAsPassed) {
    struct Row {
        const char* text;
        const char* message;
    } rows[] = {
        {"#", "setColor: Illegal color - #"},
        {"#GG0000", "setColor: Illegal color - #GG0000"},
        {"#FF 00", "setColor: Illegal color - #FF 00"},
        {"#FFFFFFFFF", "setColor: Illegal color - #FFFFFFFFF"},
        {"#12,345", "setColor: Illegal color - #12,345"},
        {"grey", "setColor: Undefined color - grey"},
        {" Dark Grey", "setColor: Undefined color -  Dark Grey"},
        {"red!", "setColor: Undefined color - red!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(errorMessageOf([&] { convertColorToRGB(row.text); }), row.message)
            << '"' << row.text << '"';
    }
    EXPECT_EQ(convertColorToRGB("red"), 0xFF0000) << "the table survives a failed lookup";
}

// -1 is singled out before the top byte is dropped, since its low 24 bits alone would give
// "#FFFFFF". For other values only those 24 bits count: 0x12345678 becomes "#345678". Small values
// are padded with zeros, as in "#000102".
TEST_F(ColorConversion, ValuesBecomeSevenCharactersWithTheTopByteIgnored) {
    EXPECT_EQ(convertRGBToColor(-1), "");
    EXPECT_EQ(convertRGBToColor(0xFF8000), "#FF8000");
    EXPECT_EQ(convertRGBToColor(0x000102), "#000102");
    EXPECT_EQ(convertRGBToColor(0x12345678), "#345678");
    EXPECT_EQ(convertRGBToColor(int(0xFF000000)), "#000000");
}

// Every value from 0 to 0xFFFFFF goes to text and back unchanged, in 16
// shards that CTest can run side by side.
class ColorRoundTrip : public testing::TestWithParam<int> {};

TEST_P(ColorRoundTrip, EveryValueComesBack) {
    // Shard n starts at n * 2^20, so shard 3 covers 0x300000 to 0x3FFFFF. Sixteen shards of that
    // size make up the 2^24 colours.
    int first = GetParam() << 20;
    int mismatches = 0;
    for (int rgb = first; rgb < first + (1 << 20); ++rgb) {
        // The counter goes up on each mismatch, but only the first four are printed, so a broken
        // conversion does not flood the log with a million failures. The check after the loop
        // still sees the full count.
        if (convertColorToRGB(convertRGBToColor(rgb)) != rgb && ++mismatches < 5) {
            ADD_FAILURE() << std::hex << rgb;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The end of Range is exclusive: the parameters are 0 to 15, and 16 would start beyond 0xFFFFFF.
INSTANTIATE_TEST_SUITE_P(Shards, ColorRoundTrip, testing::Range(0, 16));

// ---- Shapes on the buffer ---------------------------------------------------

// One window for the whole test program; every test starts on a white
// buffer with a black pen.
class Drawing : public CatchableErrors {
protected:
    // The null check keeps the one window if the suite is set up again in the same process, as in
    // a repeated run.
    static void SetUpTestSuite() {
        if (window == nullptr) window = new GWindow();
    }
    // State outlives a test because the window is shared. A painter in particular may still be
    // installed from the test before, and it would draw over the shown frame of this one.
    void SetUp() override {
        CatchableErrors::SetUp();
        window->setPainter(nullptr);
        window->clear();
        window->setColor("black");
    }
    // The pixels that are not white.
    static Pixels inked() {
        // One copy is taken up front, so the whole scan sees the same state of the buffer. It
        // reads the buffer and not the shown frame, so what a painter draws does not appear here.
        PixelCopy copy = copyBufferPixels();
        Pixels found;
        for (int y = 0; y < copy.height; ++y) {
            for (int x = 0; x < copy.width; ++x) {
                if (copy.at(x, y) != 0xFFFFFF) found.insert({x, y});
            }
        }
        return found;
    }
    // Both corners belong to the block: block(5, 5, 5, 8) is one column of four pixels. The result
    // is empty if x1 < x0 or y1 < y0.
    static Pixels block(int x0, int y0, int x1, int y1) {
        Pixels pixels;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) pixels.insert({x, y});
        }
        return pixels;
    }
    // Keeps the pixels of the inclusive block that touch one of its four sides. A block one or two
    // pixels wide is all border, so its frame equals the block.
    static Pixels frame(int x0, int y0, int x1, int y1) {
        Pixels pixels;
        for (auto p : block(x0, y0, x1, y1)) {
            if (p.first == x0 || p.first == x1 || p.second == y0 || p.second == y1)
                pixels.insert(p);
        }
        return pixels;
    }
    // The pixels that lie on the 500 x 300 window.
    static Pixels visible(const Pixels& pixels) {
        Pixels kept;
        for (auto p : pixels) {
            if (p.first >= 0 && p.first < 500 && p.second >= 0 && p.second < 300) kept.insert(p);
        }
        return kept;
    }
    // Being static, it can be used in lambdas without a capture, which several tests below rely on
    // when they draw from another thread.
    static inline GWindow* window = nullptr;
    GPlatform gp;
};

// A size of 30 by 40 at (10, 20) reaches (40, 60), because the far column and row are inked too.
// Size 0 is therefore one pixel wide, while a negative size draws nothing. Halves round up, also
// below zero: 10.5 becomes 11, and -2.5 becomes -2, so a size of 5 ends at 3.
TEST_F(Drawing, RectanglesCoverOneMoreColumnAndRowThanTheirSize) {
    struct Row {
        const char* what;
        double x, y, width, height;
        bool filled;
        // Holds only pixels on the window. For the outline 2e7 wide, a frame from -1 to 500 stands
        // in: its sides also fall outside, which leaves rows 0 and 10 without building a set of
        // millions of pixels.
        Pixels expected;
    } rows[] = {
        {"drawRect(10, 20, 30, 40)", 10, 20, 30, 40, false, frame(10, 20, 40, 60)},
        {"fillRect(10, 20, 30, 40)", 10, 20, 30, 40, true, block(10, 20, 40, 60)},
        {"drawRect(10.5, 20.49, 30, 40)", 10.5, 20.49, 30, 40, false, frame(11, 20, 41, 60)},
        {"fillRect width 0", 5, 5, 0, 3, true, block(5, 5, 5, 8)},
        {"drawRect width 0", 5, 5, 0, 3, false, block(5, 5, 5, 8)},
        {"fillRect width -1", 5, 5, -1, 3, true, {}},
        {"drawRect width -1", 5, 5, -1, 3, false, {}},
        {"fillRect height -1", 5, 5, 3, -1, true, {}},
        {"fillRect 0 x 0", 7, 8, 0, 0, true, {{7, 8}}},
        {"fillRect width 2.5 rounds up", 0, 0, 2.5, 0, true, block(0, 0, 3, 0)},
        {"fillRect half off the window", -5, -5, 10, 10, true, block(0, 0, 5, 5)},
        {"drawRect 0 x 0", 7, 8, 0, 0, false, {{7, 8}}},
        {"drawRect(-3, 6, 5, 3) keeps its corner (2, 9)", -3, 6, 5, 3, false,
         visible(frame(-3, 6, 2, 9))},
        {"drawRect over the top-left corner", -4, -2, 6, 7, false, visible(frame(-4, -2, 2, 5))},
        {"drawRect over the top-right corner", 497, -3, 5, 5, false,
         visible(frame(497, -3, 502, 2))},
        {"drawRect over the bottom-left corner", -1, 296, 3, 6, false,
         visible(frame(-1, 296, 2, 302))},
        {"drawRect over the bottom-right corner", 495, 296, 10, 10, false,
         visible(frame(495, 296, 505, 306))},
        {"fillRect over the bottom-right corner", 495, 296, 10, 10, true,
         block(495, 296, 499, 299)},
        {"fillRect(-2.5, -2.5, 5, 5): halves round up", -2.5, -2.5, 5, 5, true, block(0, 0, 3, 3)},
        {"fillRect(-1e7, 0, 2e7, 10)", -1e7, 0, 2e7, 10, true, block(0, 0, 499, 10)},
        {"drawRect(-1e7, 0, 2e7, 10)", -1e7, 0, 2e7, 10, false, visible(frame(-1, 0, 500, 10))},
        {"drawRect(-1e300, -1e300, 2e300, 2e300)", -1e300, -1e300, 2e300, 2e300, false, {}},
        {"drawRect(-0.5, -0.5, 1, 1)", -0.5, -0.5, 1, 1, false, block(0, 0, 1, 1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one buffer, so ink left by one row would count against the next.
        window->clear();
        if (row.filled) {
            window->fillRect(row.x, row.y, row.width, row.height);
        } else {
            window->drawRect(row.x, row.y, row.width, row.height);
        }
        Pixels got = inked();
        EXPECT_EQ(got, row.expected) << row.what << ":" << describe(got);
    }
}

TEST_F(Drawing, LinesCoverBothEndPoints) {
    window->drawLine(5, 5, 15, 5);
    EXPECT_EQ(inked(), block(5, 5, 15, 5));
    window->clear();
    // Drawn from the lower right to the upper left, so the result must not depend on the direction
    // or lose either end.
    window->drawLine(GPoint(20, 20), GPoint(10, 10));
    Pixels diagonal;
    for (int i = 10; i <= 20; ++i) diagonal.insert({i, i});
    EXPECT_EQ(inked(), diagonal);
    window->clear();
    // A line between two equal points is one pixel. Here 3.5 rounds up to 4 and 3.49 down to 3.
    window->drawLine(3.5, 3.49, 3.5, 3.49);
    EXPECT_EQ(inked(), Pixels({{4, 3}}));
    window->clear();
    window->drawLine(-0.5, 3, 4.5, 3);
    EXPECT_EQ(inked(), block(0, 3, 5, 3)) << "halves round up";
}

// Angles are in degrees and run anticlockwise, while y grows downwards. At 90 degrees the end is
// therefore 100 - 50 = 50 in y. The call returns the end point so that a caller can go on drawing
// from there.
TEST_F(Drawing, PolarLinesGoUpTheScreenForNinetyDegrees) {
    GPoint end = window->drawPolarLine(100, 100, 50, 90);
    EXPECT_EQ(end, GPoint(100, 50));
    EXPECT_EQ(inked(), block(100, 50, 100, 100));
    window->clear();
    end = window->drawPolarLine(GPoint(100, 100), 50, 0);
    EXPECT_EQ(end, GPoint(150, 100));
    EXPECT_EQ(inked(), block(100, 100, 150, 100));
}

// The smallest box that holds the pixels: left, top, right, bottom.
std::tuple<int, int, int, int> boundsOf(const Pixels& pixels) {
    // The start values lie beyond any buffer coordinate, so the first pixel replaces them. An
    // empty set keeps them and gives a box with left > right, which matches no expected box.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (auto p : pixels) {
        left = std::min(left, p.first);
        right = std::max(right, p.first);
        top = std::min(top, p.second);
        bottom = std::max(bottom, p.second);
    }
    return {left, top, right, bottom};
}

TEST_F(Drawing, OvalsAreInscribedInTheSameBoxAsRectangles) {
    for (bool filled : {false, true}) {
        window->clear();
        if (filled) {
            window->fillOval(GRectangle(10, 20, 60, 30));
        } else {
            window->drawOval(GRectangle(10, 20, 60, 30));
        }
        Pixels got = inked();
        // The box at (10, 20) of size 60 by 30 ends at (70, 50), one column and row more than its
        // size, as for rectangles.
        EXPECT_EQ(boundsOf(got), std::make_tuple(10, 20, 70, 50)) << "filled " << filled;
        EXPECT_EQ(got.count({40, 35}), filled ? 1u : 0u) << "centre, filled " << filled;
        EXPECT_EQ(got.count({10, 20}), 0u) << "corner, filled " << filled;
        // Mirror symmetric about the box's centre lines.
        for (auto p : got) {
            // Mirroring in a box from left to right maps x to left + right - x: 10 + 70 = 80
            // across and 20 + 50 = 70 down.
            EXPECT_EQ(got.count({80 - p.first, p.second}), 1u) << p.first << "," << p.second;
            EXPECT_EQ(got.count({p.first, 70 - p.second}), 1u) << p.first << "," << p.second;
        }
    }
}

// The top of a circle is a run, not a single pixel with a gap beside it; the
// exact rule is tested against its model in gpixelrules_test.
TEST_F(Drawing, ACircleHasNoPipAtItsTop) {
    window->drawOval(0, 0, 100, 100);
    Pixels outline = inked();
    window->clear();
    window->fillOval(0, 0, 100, 100);
    Pixels filled = inked();
    // Cuts one row out of a pixel set, so that outline and fill can be compared row by row.
    auto row = [](const Pixels& pixels, int y) {
        Pixels inRow;
        for (auto p : pixels) {
            if (p.second == y) inRow.insert(p);
        }
        return inRow;
    };
    // The box spans 0 to 100 and its centre is at 50. Row 0 is the run 43 to 57, and row 1 of the
    // outline goes on at 42 and 58, so the two rows touch at their corners with neither gap nor
    // overlap. The fill joins the two runs of row 1 into 38 to 62.
    Pixels rowOne = block(38, 1, 42, 1), right = block(58, 1, 62, 1);
    rowOne.insert(right.begin(), right.end());
    EXPECT_EQ(row(outline, 0), block(43, 0, 57, 0)) << describe(row(outline, 0));
    EXPECT_EQ(row(outline, 1), rowOne) << describe(row(outline, 1));
    EXPECT_EQ(row(filled, 0), block(43, 0, 57, 0));
    EXPECT_EQ(row(filled, 1), block(38, 1, 62, 1));
    EXPECT_EQ(row(filled, 50), block(0, 50, 100, 50));
}

// Angle 0 points right and a positive sweep runs anticlockwise, so start 90 with sweep 90 lies at
// the top left. A start of -90 means the same as 270, and a negative sweep runs clockwise.
TEST_F(Drawing, ArcsTakeTheirQuarterOfTheCircle) {
    struct Row {
        double start, sweep;
        bool right, top;  // the quarter that the arc lies in
    } rows[] = {
        {0, 90, true, true},      {90, -90, true, true},  {90, 90, false, true},
        {180, 90, false, false},  {270, 90, true, false}, {-90, 90, true, false},
        {45.5, 44.4, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "start " << row.start << ", sweep " << row.sweep);
        window->clear();
        window->drawArc(0, 0, 100, 100, row.start, row.sweep);
        Pixels got = inked();
        // Without this check an arc that drew nothing would pass, since the loop below would have
        // no pixel to test.
        EXPECT_FALSE(got.empty()) << row.start << " " << row.sweep;
        for (auto p : got) {
            // The centre is at 50. One pixel of leeway on either side allows for the arc's ends,
            // which lie on the centre lines.
            bool inQuarter = (row.right ? p.first >= 49 : p.first <= 51) &&
                             (row.top ? p.second <= 51 : p.second >= 49);
            EXPECT_TRUE(inQuarter)
                << row.start << " " << row.sweep << ": " << p.first << "," << p.second;
        }
    }
    window->clear();
    window->drawArc(0, 0, 100, 100, 0, 90);
    Pixels quarter = inked();
    // The quarter from 0 to 90 degrees runs from (100, 50) to (50, 0), so these bounds show that
    // both ends are reached.
    EXPECT_EQ(boundsOf(quarter), std::make_tuple(50, 0, 100, 50));
    window->clear();
    window->drawArc(0, 0, 100, 100, 90, -90);
    EXPECT_EQ(inked(), quarter) << "start 90, sweep -90 is the same quarter";
}

TEST_F(Drawing, AFullWedgeIsTheDiscAndAQuarterWedgeReachesTheCentre) {
    window->fillArc(0, 0, 100, 100, 0, 360);
    Pixels wedge = inked();
    window->clear();
    window->fillOval(0, 0, 100, 100);
    EXPECT_EQ(wedge, inked());
    window->clear();
    window->fillArc(GRectangle(0, 0, 100, 100), 0, 90);
    Pixels quarter = inked();
    // The samples sit in three quarters of the disc: upper right, upper left and lower right. A
    // wedge from 0 to 90 degrees may ink only the first.
    EXPECT_EQ(quarter.count({75, 25}), 1u);
    EXPECT_EQ(quarter.count({25, 25}), 0u);
    EXPECT_EQ(quarter.count({75, 75}), 0u);
}

TEST_F(Drawing, PolygonsCloseTheirOutlineAndAddTheOffsetBeforeRounding) {
    // With no point or a single point there is no edge, so neither the outline nor the fill leaves
    // ink.
    Vector<GPoint> none, one = points({GPoint(5, 5)});
    window->drawPolygon(none);
    window->fillPolygon(one);
    EXPECT_TRUE(inked().empty());

    Vector<GPoint> triangle = points({GPoint(10, 10), GPoint(50, 10), GPoint(10, 50)});
    window->drawPolygon(triangle);
    Pixels outline = inked();
    // The closing edge runs from (10, 50) to (50, 10), where x + y = 60, and so it passes through
    // (30, 30). The list never names that edge.
    EXPECT_EQ(outline.count({30, 30}), 1u) << "the edge back to the first point";
    EXPECT_EQ(outline.count({30, 10}), 1u);
    EXPECT_EQ(outline.count({10, 30}), 1u);
    EXPECT_EQ(outline.count({20, 20}), 0u) << "inside stays white";

    window->clear();
    Vector<GPoint> square = points({GPoint(0, 0), GPoint(10, 0), GPoint(10, 10), GPoint(0, 10)});
    // The offset moves the corners 0 and 10 to 0.5 and 10.5, which round up to 1 and 11. The fill
    // includes the far edge, hence a block of 11 by 11 pixels.
    window->fillPolygon(square, 0.5, 0.5);
    Pixels filled = inked();
    EXPECT_EQ(filled.count({1, 1}), 1u);
    EXPECT_EQ(filled.count({0, 0}), 0u);
    EXPECT_EQ(filled, block(1, 1, 11, 11)) << "the fill covers the outline:" << describe(filled);
    window->clear();
    window->drawPolygon(square, GPoint(100, 100));
    EXPECT_EQ(inked(), frame(100, 100, 110, 110));
}

TEST_F(Drawing, APolygonsFillCoversItsOutline) {
    // The shapes are a triangle, a polygon with a dent at (20, 20), a star that crosses itself,
    // and two points on half coordinates that enclose no area. The last one shows that the fill
    // must include the edges themselves.
    Vector<GPoint> shapes[] = {
        points({GPoint(10, 10), GPoint(50, 10), GPoint(10, 50)}),
        points({GPoint(0, 0), GPoint(40, 5), GPoint(20, 20), GPoint(45, 40), GPoint(3, 30)}),
        points(
            {GPoint(100, 10), GPoint(153, 172), GPoint(15, 72), GPoint(185, 72), GPoint(47, 172)}),
        points({GPoint(5.5, 5.5), GPoint(9.5, 5.5)}),
    };
    // The bound has to follow the number of shapes above.
    for (int i = 0; i < 4; ++i) {
        window->clear();
        window->drawPolygon(shapes[i]);
        Pixels outline = inked();
        window->clear();
        window->fillPolygon(shapes[i]);
        Pixels filled = inked();
        // Only one direction is checked: each outline pixel must be in the fill, which of course
        // has more.
        for (auto p : outline) EXPECT_EQ(filled.count(p), 1u) << "shape " << i << describe({p});
    }
    window->clear();
    window->fillPolygon(points({GPoint(0, 0), GPoint(10, 0), GPoint(10, 10), GPoint(0, 10)}));
    Pixels square = inked();
    window->clear();
    window->fillRect(0, 0, 10, 10);
    EXPECT_EQ(square, inked()) << "as fillRect";
}

// A far point is clipped in floating point, not kept within some range
// coordinate by coordinate, which would turn these slopes of 1/2 into 1.
TEST_F(Drawing, FarPointsOfLinesAndPolygonsKeepTheirDirection) {
    window->drawLine(0, 0, 1e8, 5e7);
    Pixels line = inked();
    // The line leaves through the right side at a y of about 250, so it crosses all 500 columns
    // with one pixel in each.
    EXPECT_EQ(line.size(), 500u) << describe(line);
    for (auto p : line) EXPECT_LE(std::abs(2 * p.second - p.first), 2) << describe({p});
    window->clear();
    window->fillPolygon(points({GPoint(0, 0), GPoint(1e8, 5e7), GPoint(0, 5e7)}));
    Pixels below = inked();
    // The sloping edge passes x = 100 at y = 50, so 60 lies in the triangle below it and 40 lies
    // above. At x = 499 the edge is near 250, which puts the bottom right pixel inside as well.
    EXPECT_EQ(below.count({100, 60}), 1u);
    EXPECT_EQ(below.count({100, 40}), 0u);
    EXPECT_EQ(below.count({499, 299}), 1u);
}

TEST_F(Drawing, SelfCrossingPolygonsFillByTheEvenOddRule) {
    // A pentagram: its inner pentagon is crossed twice and stays white.
    Vector<GPoint> star = points(
        {GPoint(100, 10), GPoint(153, 172), GPoint(15, 72), GPoint(185, 72), GPoint(47, 172)});
    window->fillPolygon(star);
    Pixels got = inked();
    // The star's outline winds twice round its centre. A rule that fills wherever the winding is
    // not zero would ink this pixel, whereas even-odd leaves it white.
    EXPECT_EQ(got.count({100, 100}), 0u) << "the centre";
    EXPECT_EQ(got.count({100, 30}), 1u) << "a point of the star";
}

TEST_F(Drawing, ColoursReachTheBufferExactlyAndKeepTheirTopByte) {
    // The platform keeps the whole 32-bit value, while the window's text form and the pixels use
    // the low 24 bits. The three channels differ here, so a swapped order would show.
    gp.setColor(1, 0x12FF8000);
    EXPECT_EQ(gp.getColor(1), 0x12FF8000);
    EXPECT_EQ(window->getColor(), "#FF8000");
    window->fillRect(0, 0, 2, 2);
    EXPECT_EQ(copyBufferPixels().at(1, 1), 0xFF8000u);
    // Values at the ends and around the middle of a channel would reveal a conversion that is off
    // by one. For 0x7F the colour is 0x7F807F.
    for (int c : {0x01, 0x7F, 0x80, 0xFE}) {
        gp.setColor(1, c << 16 | (255 - c) << 8 | c);
        window->fillRect(3, 3, 0, 0);
        EXPECT_EQ(copyBufferPixels().at(3, 3), uint32_t(c << 16 | (255 - c) << 8 | c)) << c;
    }
    window->setColor("Light Gray");
    EXPECT_EQ(window->getColor(), "#BFBFBF");
    // The empty name sets the pen to no colour, which reads back as empty text. SetUp makes the
    // pen black again for the next test.
    window->setColor("");
    EXPECT_EQ(window->getColor(), "");
}

// The calls pile up on one buffer with no clear between them. What matters first is that each
// returns in spite of NaN or coordinates far beyond an int. The final triangle runs from the
// origin to 1e308 along both axes and so covers the visible window, including both sampled pixels.
TEST_F(Drawing, HugeAndMissingNumbersDrawWithoutHarm) {
    double nan = std::nan("");
    window->fillRect(nan, nan, 3, 3);
    window->drawLine(-1e300, 150, 1e300, 150);
    window->drawOval(-1e9, -1e9, 2e9, 2e9);
    window->fillArc(0, 0, 1e12, 1e12, nan, 1e9);
    window->fillPolygon(points({GPoint(0, 0), GPoint(1e308, 0), GPoint(0, 1e308)}));
    Pixels got = inked();
    EXPECT_EQ(got.count({1, 1}), 1u);
    EXPECT_EQ(got.count({250, 150}), 1u);
}

// Both handles draw on the same buffer, which is why inked() sees what other draws. Closing a
// handle makes clear() and the queries fail, but shapes still arrive.
TEST_F(Drawing, AClosedHandleStillDrawsButItsQueriesFail) {
    GWindow other;
    EXPECT_EQ(other.getWidth(), 500);
    other.close();
    EXPECT_EQ(errorMessageOf([&] { other.getWidth(); }), "Graphics window has been closed");
    EXPECT_EQ(errorMessageOf([&] { other.getColor(); }), "Graphics window has been closed");
    EXPECT_EQ(errorMessageOf([&] { other.clear(); }), "Graphics window has been closed");
    other.drawLine(0, 0, 10, 10);
    other.fillRect(20, 20, 1, 1);
    // The diagonal from 0 to 10 has 11 pixels, and a size of 1 by 1 fills 2 by 2. The two do not
    // overlap, so the counts add up.
    EXPECT_EQ(inked().size(), 11u + 4u);
}

// The content is the window's 500 x 300 pixels: the column at x = 500 and
// the row at y = 300 lie outside it.
TEST_F(Drawing, TheContentEndsBeforeTheWindowsWidthAndHeight) {
    struct Row {
        int x, y;
        bool inside;
    } rows[] = {{0, 0, true},    {499, 299, true}, {500, 0, false},
                {0, 300, false}, {-1, 0, false},   {0, -1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        EXPECT_EQ(contentContains(row.x, row.y), row.inside) << row.x << ", " << row.y;
    }
}

// The window already exists with 500 by 300, so the size asked for here has no effect. Hiding it
// has none either: isVisible() stays true.
TEST_F(Drawing, ALaterWindowKeepsTheFirstSizeAndBecomesCurrent) {
    GWindow later(800, 600);
    EXPECT_EQ(later.getWidth(), 500);
    EXPECT_EQ(later.getHeight(), 300);
    EXPECT_TRUE(later.isVisible());
    later.setVisible(false);
    EXPECT_TRUE(later.isVisible());
}

TEST_F(Drawing, PauseRefusesNegativeTimesAndSleepsTheRest) {
    EXPECT_EQ(errorMessageOf([] { pause(-1); }), "Cannot call pause() with a negative value");
    // NaN is not less than 0, so it must get past the test for negative times without an error.
    EXPECT_EQ(errorMessageOf([] { pause(std::nan("")); }), std::nullopt);
    auto start = std::chrono::steady_clock::now();
    pause(0);
    pause(0.9);
    pause(250);
    // Only a lower bound is checked, because a sleep may last longer than asked on a busy machine.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

// pause shows what was drawn before it.
TEST_F(Drawing, PauseShowsWhatWasDrawn) {
    // Brings the shown frame level with the cleared buffer, so that the white seen below comes
    // from this test and not from an earlier frame.
    window->repaint();
    window->fillRect(40, 40, 1, 1);
    ASSERT_EQ(copyShownPixels().at(40, 40), 0xFFFFFFu) << "drawing alone showed the square";
    // A pause of zero length must still show the drawing.
    pause(0);
    EXPECT_EQ(copyShownPixels().at(40, 40), 0x000000u);
}

// A repaint hands the frame over; the next frame still starts from every
// pixel drawn before it, whatever comes between (a query of the font, more
// repaints, a read of the buffer), until a clear.
TEST_F(Drawing, EachFrameKeepsWhatEarlierFramesDrewUntilAClear) {
    window->fillRect(10, 10, 4, 4);
    window->repaint();
    window->getFontAscent();
    window->repaint();
    EXPECT_EQ(copyShownPixels().at(12, 12), 0x000000u) << "after a query of the font";
    window->repaint();
    EXPECT_EQ(copyBufferPixels().at(12, 12), 0x000000u) << "the buffer after a repaint";
    window->setColor("red");
    window->fillRect(30, 30, 4, 4);
    window->repaint();
    window->drawLine(50, 50, 60, 50);
    window->repaint();
    PixelCopy shown = copyShownPixels();
    EXPECT_EQ(shown.at(12, 12), 0x000000u);
    EXPECT_EQ(shown.at(32, 32), 0xFF0000u);
    EXPECT_EQ(shown.at(55, 50), 0xFF0000u);
    // The expected buffer is the union of the three drawings: 25 + 25 + 11 = 61 pixels. Comparing
    // the full sets also catches stray ink, which the sampled points above would miss.
    Pixels drawn = block(10, 10, 14, 14);
    for (Pixels more : {block(30, 30, 34, 34), block(50, 50, 60, 50)})
        drawn.insert(more.begin(), more.end());
    EXPECT_EQ(inked(), drawn) << describe(inked());

    window->clear();
    window->fillRect(70, 70, 4, 4);
    window->repaint();
    EXPECT_EQ(copyShownPixels().at(12, 12), 0xFFFFFFu) << "a clear after a repaint";
    EXPECT_EQ(inked(), block(70, 70, 74, 74)) << describe(inked());
}

TEST_F(Drawing, TheTitleIsKeptAsGiven) {
    // Needs the title untouched by earlier tests, since SetUp does not set it back.
    EXPECT_EQ(window->getWindowTitle(), "Graphics Window");
    // The dash and the number sign lie outside ASCII and must come back byte for byte.
    window->setWindowTitle("Spirale — № 2");
    EXPECT_EQ(window->getWindowTitle(), "Spirale — № 2");
}

// ---- The painter and the drawing lock --------------------------------------

int painted = 0;

// Counts its calls, so that a test can tell a repaint with the painter from one without it. It
// leaves the pen black, as SetUp does.
void paintRedCorner(GWindow& gw) {
    ++painted;
    gw.setColor("red");
    gw.fillRect(0, 0, 9, 9);
    gw.setColor("black");
}

// Counts before it fails, so painted shows that the painter ran although setColor throws.
void paintBadColor(GWindow& gw) {
    ++painted;
    gw.setColor("no such colour");
}

TEST_F(Drawing, ThePainterDrawsOnWhatTheWindowShowsNotInTheBuffer) {
    window->fillRect(100, 100, 9, 9);
    painted = 0;
    window->setPainter(paintRedCorner);
    window->repaint();
    EXPECT_EQ(painted, 1);
    PixelCopy shown = copyShownPixels();
    EXPECT_EQ(shown.at(5, 5), 0xFF0000u);
    EXPECT_EQ(shown.at(105, 105), 0x000000u);
    // The red square is in the shown frame alone. If it reached the buffer, each repaint would
    // leave the painter's ink behind for good.
    EXPECT_EQ(copyBufferPixels().at(5, 5), 0xFFFFFFu);
    EXPECT_EQ(inked(), block(100, 100, 109, 109));

    // With the painter gone, the next frame is made from the buffer alone, and the corner turns
    // white again.
    window->setPainter(nullptr);
    window->repaint();
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(copyShownPixels().at(5, 5), 0xFFFFFFu);
}

// The inner repaint must return without calling the painter. Otherwise the two would call each
// other until the stack ran out.
void paintAndRepaint(GWindow& gw) {
    ++painted;
    gw.repaint();
}

TEST_F(Drawing, APainterThatAsksForARepaintIsNotCalledAgainFromWithin) {
    painted = 0;
    window->setPainter(paintAndRepaint);
    window->repaint();
    EXPECT_EQ(painted, 1);
}

// Runs call on another thread and tells whether it finished within 5 s.
bool finishesInTime(std::function<void()> call) {
    // A call that throws counts as finished too, and its exception is dropped. The future waits
    // for the thread when it is destroyed, so the call has ended once this function returns and
    // may refer to the caller's locals.
    auto done = std::async(std::launch::async, std::move(call));
    return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST_F(Drawing, AFailingPainterIsReportedOnceRemovedAndLeavesTheLockFree) {
    painted = 0;
    window->setPainter(paintBadColor);
    // Capturing starts before the first repaint and spans both, so a second report would show up
    // as a second line.
    testing::internal::CaptureStderr();
    window->repaint();
    window->repaint();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: setColor: Undefined color - no such colour\n");
    EXPECT_EQ(painted, 1);
    // The drawing has to come from another thread: that it gets through shows that the failed
    // repaint let go of the lock on this one.
    EXPECT_TRUE(finishesInTime([] {
        window->fillRect(0, 0, 1, 1);
        window->repaint();
    }));
    EXPECT_EQ(copyShownPixels().at(1, 1), 0x000000u);
}

// A painter is handed nothing but the window, so it reaches the guard's state through these two
// pointers. They are valid only while a LockHeldByAPainter exists, and there can be one at a time.
std::promise<void>* painterHolds = nullptr;
std::shared_future<void>* painterMayGo = nullptr;

void paintAndWait(GWindow&) {
    // A promise can be set once, and a second call would throw. The painter may therefore run for
    // only one flush per guard.
    painterHolds->set_value();
    painterMayGo->wait();
}

// A flush of window on a thread of its own whose painter waits, and so holds
// the drawing lock, until release() or the end of the guard, whichever
// comes first (a failed ASSERT returns before release()).
class LockHeldByAPainter {
public:
    explicit LockHeldByAPainter(GWindow* window) : window(window), mayGo(go.get_future().share()) {
        // Both pointers must be set before the painter is installed and the thread started,
        // because the painter follows them at once.
        painterHolds = &holds;
        painterMayGo = &mayGo;
        window->setPainter(paintAndWait);
        // Written as this->window because the plain name would mean the constructor's parameter,
        // which the lambda does not capture.
        flusher = std::thread([this] { this->window->repaint(); });
        // Returns only after the painter has started, so the lock is held from the moment the
        // constructor ends.
        holds.get_future().wait();
    }
    // A std::thread that is still joinable ends the program when destroyed, so leaving a test
    // early must release as well.
    ~LockHeldByAPainter() { release(); }
    // The flusher thread and the two global pointers refer to this very object, so a copy could
    // not take its place.
    LockHeldByAPainter(const LockHeldByAPainter&) = delete;
    LockHeldByAPainter& operator=(const LockHeldByAPainter&) = delete;
    void release() {
        // The thread can be joined once, so a second call, such as the destructor after an
        // explicit release(), does nothing. Setting go twice would throw.
        if (!flusher.joinable()) return;
        go.set_value();
        // The painter is removed only after the flush that runs it has ended.
        flusher.join();
        window->setPainter(nullptr);
    }

private:
    GWindow* window;
    // The order of these members matters: mayGo is initialised from go, so go must be declared
    // before it.
    std::promise<void> holds, go;
    std::shared_future<void> mayGo;
    std::thread flusher;
};

TEST_F(Drawing, PolygonsOfFewerThanTwoPointsTakeNoLock) {
    LockHeldByAPainter lock(window);
    EXPECT_TRUE(finishesInTime([] { GPlatform().drawPolygon(1, points({GPoint(1, 1)}), 0, 0); }));
    // The counter-check: a fillRect from another thread must hang here. Without it, the polygon
    // could pass simply because no lock was held.
    auto blocked = std::async(std::launch::async, [] { GPlatform().fillRect(1, 0, 0, 1, 1); });
    // EXPECT rather than ASSERT lets the test go on to release(). On an early return blocked would
    // be destroyed before lock, and its destructor would wait for a call that cannot finish.
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the lock is held";
    lock.release();
    blocked.wait();
}

// A closed handle's drawing waits for the drawing lock like any other.
TEST_F(Drawing, AClosedHandleDrawsUnderTheDrawingLock) {
    // The handle is made and closed before the guard takes the lock, so that its fillRect is the
    // one call that runs against it.
    GWindow other;
    other.close();
    LockHeldByAPainter lock(window);
    auto drawn = std::async(std::launch::async, [&] { other.fillRect(20, 20, 1, 1); });
    EXPECT_EQ(drawn.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "it drew while a painter held the lock";
    // Must come before the wait, which could not end while the painter holds the lock.
    lock.release();
    drawn.wait();
}

// Files are found and decoded before the drawing lock is taken: while a
// painter holds the lock, a file that is missing or no image fails at once.
TEST_F(Drawing, ImageFilesAreReadOutsideTheDrawingLock) {
    const char* notAnImage = "gwindow_test_not_an_image.png";
    // The temporary stream closes at the end of this statement, so the text is on disk before any
    // row tries to read it.
    std::ofstream(notAnImage) << "plain text";
    LockHeldByAPainter lock(window);
    struct Row {
        const char* what;
        std::function<void()> call;
        const char* message;
    } rows[] = {
        {"drawImage of a missing file", [] { window->drawImage("no_such_image.png", 0, 0); },
         "Cannot find image named no_such_image.png"},
        {"drawImage of text", [=] { window->drawImage(notAnImage, 0, 0); },
         "Invalid image format for gwindow_test_not_an_image.png"},
        {"drawNamedPicture of a missing file", [] { drawNamedPicture(1, "no_such_picture.png"); },
         "Cannot find picture named no_such_picture.png.  Make sure that it exists and is in "
         "the Pictures folder."},
    };
    // The calls run one after another on a second thread, so a row that did wait for the lock
    // would hold up the thread and not the test.
    auto messages = std::async(std::launch::async, [&rows] {
        std::vector<std::optional<std::string>> found;
        for (const Row& row : rows) found.push_back(errorMessageOf(row.call));
        return found;
    });
    // Only noted here and checked after release(), so that get() below can end even if a call was
    // stuck on the lock.
    bool failedAtOnce = messages.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    lock.release();
    EXPECT_TRUE(failedAtOnce) << "a file was read under the drawing lock";
    std::vector<std::optional<std::string>> found = messages.get();
    // The messages were gathered in row order, so the index pairs them. A call that did not fail
    // leaves an empty optional, which matches no message.
    for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], rows[i].message) << rows[i].what;
    std::remove(notAnImage);
}

// A code is looked up only when its upper half is 0x6B73 and its lowest byte is 0. So 0x6B732400
// gives 259, while 0x6B732401 and 0x6B742400 give 0. The right form with an unlisted third byte,
// 0x6B730100, gives 0 as well.
TEST(KeyCodes, OnlyTheKnownFormGivesTheSpecialKeys) {
    struct Row {
        int code, result;
    } rows[] = {
        {0x6B732400, 259}, {0x6B732401, 0}, {0, 0},          {0x6B733500, 256}, {0x6B737100, 286},
        {0x6B736F00, 283}, {0x6B730100, 0}, {0x6B742400, 0}, {-1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(convertKeyCode(row.code), row.result) << std::hex << row.code;
    }
}

}  // namespace
