/*
 * Checks the point, dimension and rectangle value types: their hash codes, comparisons,
 * containment, emptiness and text forms, and then points as keys of Map and Set. Most tests walk a
 * table whose rows pair a computed or stored input with its expected result, and SCOPED_TRACE
 * names the row when a check fails. The comparison tests share one templated row and one checker,
 * which need only the operators and toString() of the type. The last test depends on the ordering
 * that the earlier ones pin down, since it expects keys back in ascending order.
 */
#include "gtypes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "map.h"
#include "set.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Each argument is a different number, so two fields stored in the wrong order cannot pass.
TEST(GTypes, ConstructorsKeepTheFieldsInOrder) {
    GPoint pt(1, 2);
    GDimension dim(3, 4);
    GRectangle r(5, 6, 7, 8);
    EXPECT_EQ(pt.getX(), 1);
    EXPECT_EQ(pt.getY(), 2);
    EXPECT_EQ(dim.getWidth(), 3);
    EXPECT_EQ(dim.getHeight(), 4);
    EXPECT_EQ(r.getX(), 5);
    EXPECT_EQ(r.getY(), 6);
    EXPECT_EQ(r.getWidth(), 7);
    EXPECT_EQ(r.getHeight(), 8);
}

// The == here would accept -0 as well as 0, because the two compare equal. The text test pins the
// sign for GPoint, whose default must print as "(0, 0)".
TEST(GTypes, DefaultValuesAreZero) {
    EXPECT_TRUE(GPoint() == GPoint(0, 0));
    EXPECT_TRUE(GDimension() == GDimension(0, 0));
    EXPECT_TRUE(GRectangle() == GRectangle(0, 0, 0, 0));
}

TEST(GTypes, HashCodesXorTheBitPatternsWithoutTheTopBit) {
    struct Row {
        std::string value;
        int hash;
        int expected;
    };
    for (const Row& row : {
             Row{"GPoint()", hashCode(GPoint()), 0},
             Row{"GPoint(1, 0)", hashCode(GPoint(1, 0)), 1072693248},
             Row{"GPoint(-1, 0)", hashCode(GPoint(-1, 0)), 1072693248},
             Row{"GPoint(1.5, 2)", hashCode(GPoint(1.5, 2)), 2146959360},
             Row{"GPoint(-1.5, 2)", hashCode(GPoint(-1.5, 2)), 2146959360},
             Row{"GPoint(7.25, 7.25)", hashCode(GPoint(7.25, 7.25)), 0},
             Row{"GPoint(-0.0, 0)", hashCode(GPoint(-0.0, 0)), 0},
             Row{"GPoint(0.1, 0)", hashCode(GPoint(0.1, 0)), 639631363},
             Row{"GPoint(-2.5, 1e-300)", hashCode(GPoint(-2.5, 1e-300)), 56204614},
             Row{"GDimension(1.5, 2)", hashCode(GDimension(1.5, 2)), 2146959360},
             Row{"GDimension(0.1, 0)", hashCode(GDimension(0.1, 0)), 639631363},
             Row{"GRectangle(10, 20, 30, 40)", hashCode(GRectangle(10, 20, 30, 40)), 6946816},
             Row{"GRectangle(0.1, 0.2, 0.3, 0.4)", hashCode(GRectangle(0.1, 0.2, 0.3, 0.4)),
                 718274563},
             Row{"GRectangle(-0.0, -0.0, -0.0, 0)", hashCode(GRectangle(-0.0, -0.0, -0.0, 0)), 0},
         }) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.hash, row.expected) << row.value;
    }
}

// The expected results of ==, <, <=, > and >= for one pair; != must be !(==).
template <typename T>
struct RelationRow {
    T a;
    T b;
    // Five separate flags are needed because NaN breaks the usual links between the operators: <=
    // can hold while both < and == are false.
    bool eq, lt, le, gt, ge;
};

template <typename T>
void expectRelations(const std::vector<RelationRow<T>>& rows) {
    for (const RelationRow<T>& row : rows) {
        // The trace and the message both carry the pair, and the message adds the operator, so a
        // failure shows which of the six checks went wrong.
        SCOPED_TRACE(row.a.toString() + " vs " + row.b.toString());
        std::string pair = row.a.toString() + " vs " + row.b.toString();
        EXPECT_EQ(row.a == row.b, row.eq) << pair << " ==";
        EXPECT_EQ(row.a != row.b, !row.eq) << pair << " !=";
        EXPECT_EQ(row.a < row.b, row.lt) << pair << " <";
        EXPECT_EQ(row.a <= row.b, row.le) << pair << " <=";
        EXPECT_EQ(row.a > row.b, row.gt) << pair << " >";
        EXPECT_EQ(row.a >= row.b, row.ge) << pair << " >=";
    }
}

// When neither x is less than the other, y decides. That happens for equal x values and also when
// one is NaN. So (NaN, 1) against itself is not ==, yet <= and >= hold because 1 <= 1. A NaN in y
// has nothing after it to defer to, so all five results are false, unless x has already decided,
// as in (1, NaN) > (0, 2).
TEST(GTypes, PointsCompareLexicographicallyWithNaNDeferringToY) {
    using P = GPoint;
    expectRelations<GPoint>({
        // a, b, then the results of ==, <, <=, > and >=
        {P(1, 5), P(2, 0), false, true, true, false, false},
        {P(2, 0), P(1, 5), false, false, false, true, true},
        {P(1, 5), P(1, 5), true, false, true, false, true},
        {P(1, 4), P(1, 5), false, true, true, false, false},
        {P(1, 6), P(1, 5), false, false, false, true, true},
        {P(-0.0, 1), P(0, 1), true, false, true, false, true},
        {P(Inf, 0), P(1e308, 5), false, false, false, true, true},
        {P(NaN, 1), P(NaN, 1), false, false, true, false, true},
        {P(NaN, 1), P(0, 2), false, true, true, false, false},
        {P(0, 3), P(NaN, 2), false, false, false, true, true},
        {P(1, NaN), P(1, NaN), false, false, false, false, false},
        {P(1, NaN), P(1, 2), false, false, false, false, false},
        {P(1, NaN), P(0, 2), false, false, false, true, true},
    });
}

// Width is settled before height is looked at: (2, 9) < (3, 0) although 9 > 0. A NaN width passes
// the decision on, so (NaN, 3) < (5, 4) follows from 3 < 4.
TEST(GTypes, DimensionsCompareByWidthThenHeight) {
    using D = GDimension;
    expectRelations<GDimension>({
        // a, b, then the results of ==, <, <=, > and >=
        {D(2, 3), D(2, 3), true, false, true, false, true},
        {D(2, 9), D(3, 0), false, true, true, false, false},
        {D(2, 3), D(2, 2), false, false, false, true, true},
        {D(NaN, 3), D(5, 4), false, true, true, false, false},
        {D(2, NaN), D(2, 3), false, false, false, false, false},
    });
}

// The fields are taken in the order x, y, width, height. The rows with a NaN in one of the first
// three are decided by height, 4 against 5. A NaN height is last in line and makes each comparison
// false when the other fields tie.
TEST(GTypes, RectanglesCompareFieldByFieldAndNaNInEachFieldDefers) {
    using R = GRectangle;
    expectRelations<GRectangle>({
        // a, b, then the results of ==, <, <=, > and >=
        {R(1, 2, 3, 4), R(1, 2, 3, 4), true, false, true, false, true},
        {R(1, 9, 9, 9), R(2, 0, 0, 0), false, true, true, false, false},
        {R(1, 2, 9, 9), R(1, 3, 0, 0), false, true, true, false, false},
        {R(1, 2, 3, 9), R(1, 2, 4, 0), false, true, true, false, false},
        {R(1, 2, 3, 5), R(1, 2, 3, 4), false, false, false, true, true},
        {R(NaN, 2, 3, 4), R(0, 2, 3, 5), false, true, true, false, false},
        {R(1, NaN, 3, 4), R(1, 0, 3, 5), false, true, true, false, false},
        {R(1, 2, NaN, 4), R(1, 2, 0, 5), false, true, true, false, false},
        {R(1, 2, 3, NaN), R(1, 2, 3, 5), false, false, false, false, false},
        {R(NaN, 2, 3, 4), R(NaN, 2, 3, 4), false, false, true, false, true},
        {R(1, 2, 3, NaN), R(1, 2, 3, NaN), false, false, false, false, false},
    });
}

// A point is inside when x <= px < x + width, and likewise for y. With a 10 by 10 rectangle at the
// origin, 0 and 9.999 are in and 10 is out. A negative width is not turned round: (5, 5, -1, 10)
// does not contain x = 4.5. A NaN anywhere makes a comparison false, and so the point is outside.
TEST(GTypes, ContainmentIncludesLeftAndTopEdgesOnly) {
    struct Row {
        GRectangle r;
        double x, y;
        bool inside;
    };
    for (const Row& row : {
             Row{GRectangle(0, 0, 10, 10), 0, 0, true},
             Row{GRectangle(0, 0, 10, 10), 9.999, 9.999, true},
             Row{GRectangle(0, 0, 10, 10), 0, 5, true},
             Row{GRectangle(0, 0, 10, 10), 5, 0, true},
             Row{GRectangle(0, 0, 10, 10), 10, 5, false},
             Row{GRectangle(0, 0, 10, 10), 5, 10, false},
             Row{GRectangle(0, 0, 10, 10), -0.001, 5, false},
             Row{GRectangle(0, 0, 10, 10), 5, -0.001, false},
             Row{GRectangle(0, 0, 10, 10), -0.0, -0.0, true},
             Row{GRectangle(-5, -5, 2, 2), -4, -3.5, true},
             Row{GRectangle(0, 0, 10, 10), NaN, 5, false},
             Row{GRectangle(0, 0, 10, 10), 5, NaN, false},
             Row{GRectangle(NaN, 0, 10, 10), 5, 5, false},
             Row{GRectangle(0, NaN, 10, 10), 5, 5, false},
             Row{GRectangle(0, 0, NaN, 10), 5, 5, false},
             Row{GRectangle(0, 0, 10, NaN), 5, 5, false},
             Row{GRectangle(5, 5, 0, 10), 5, 5, false},
             Row{GRectangle(5, 5, -1, 10), 5, 5, false},
             Row{GRectangle(5, 5, -1, 10), 4.5, 6, false},
             Row{GRectangle(0, 0, Inf, Inf), 1e300, 1e300, true},
         }) {
        SCOPED_TRACE(row.r.toString() + " contains " + GPoint(row.x, row.y).toString());
        std::string input = row.r.toString() + " contains " + GPoint(row.x, row.y).toString();
        EXPECT_EQ(row.r.contains(row.x, row.y), row.inside) << input;
        // The overload that takes a GPoint must agree with the one that takes two numbers, on the
        // NaN rows too.
        EXPECT_EQ(row.r.contains(GPoint(row.x, row.y)), row.inside) << input << " as a GPoint";
    }
}

// Emptiness is tested as width <= 0 or height <= 0, so -0.0 counts as empty and 1e-300 does not.
// NaN fails both comparisons, which makes a rectangle with a NaN size not empty even though it
// contains no point.
TEST(GTypes, EmptyWhenWidthOrHeightIsNotPositive) {
    struct Row {
        GRectangle r;
        bool empty;
    };
    for (const Row& row : {
             Row{GRectangle(), true},
             Row{GRectangle(5, 5, 0, 10), true},
             Row{GRectangle(5, 5, -1, 10), true},
             Row{GRectangle(5, 5, 10, 0), true},
             Row{GRectangle(5, 5, 10, -0.0), true},
             Row{GRectangle(5, 5, 10, -1e-300), true},
             Row{GRectangle(-5, -5, 1e-300, 1), false},
             Row{GRectangle(0, 0, NaN, 10), false},
             Row{GRectangle(0, 0, 10, NaN), false},
             Row{GRectangle(NaN, NaN, 1, 1), false},
         }) {
        SCOPED_TRACE(row.r.toString());
        EXPECT_EQ(row.r.isEmpty(), row.empty) << row.r.toString();
    }
}

// Numbers keep six significant digits and switch to an exponent with a capital E when they need
// more: 123456 stays as it is, while 1234567 becomes 1.23457E+06. The sign of -0.0 survives, and
// infinity prints as INF.
TEST(GTypes, TextFormsJoinRealToStringValues) {
    struct Row {
        std::string text;
        std::string expected;
    };
    for (const Row& row : {
             Row{GPoint(1.5, 2).toString(), "(1.5, 2)"},
             Row{GPoint().toString(), "(0, 0)"},
             Row{GPoint(-0.0, 0).toString(), "(-0, 0)"},
             Row{GPoint(0.1, 1234567).toString(), "(0.1, 1.23457E+06)"},
             Row{GPoint(-1e-5, 123456).toString(), "(-1E-05, 123456)"},
             Row{GDimension(2, 3).toString(), "(2, 3)"},
             Row{GDimension(-0.0, -7.25).toString(), "(-0, -7.25)"},
             Row{GRectangle(0, 0, 100, 1e10).toString(), "(0, 0, 100, 1E+10)"},
             Row{GRectangle(1, -2, 3.14159265, Inf).toString(), "(1, -2, 3.14159, INF)"},
         }) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.text, row.expected);
    }
}

// Joins the text forms with no separator, since the brackets already part them. Comparing text
// also tells -0 from 0, which == on the points would not.
std::string keysText(const std::vector<GPoint>& points) {
    std::string text;
    for (const GPoint& pt : points) text += pt.toString();
    return text;
}

TEST(GTypes, PointsServeAsMapAndSetKeys) {
    Map<GPoint, std::string> names;
    names.put(GPoint(2, 1), "b");
    names.put(GPoint(1, 5), "a");
    names.put(GPoint(2, 0), "c");
    names.put(GPoint(-0.0, 0), "origin");
    // This key equals (-0.0, 0) above, so it overwrites "origin" and adds no entry. Five puts
    // therefore leave four keys.
    names.put(GPoint(0, 0), "zero");
    // Assigning through [] to a key already present replaces "a" and leaves the size alone.
    names[GPoint(1, 5)] = "A";
    EXPECT_EQ(names.size(), 4);
    EXPECT_TRUE(names.containsKey(GPoint(0, -0.0)));
    EXPECT_FALSE(names.containsKey(GPoint(1, 4)));
    EXPECT_EQ(names[GPoint(-0.0, -0.0)], "zero");
    EXPECT_EQ(names[GPoint(1, 5)], "A");
    std::vector<GPoint> mapKeys;
    for (GPoint pt : names) mapKeys.push_back(pt);
    // Putting an equal key replaces the value and keeps the key first stored.
    EXPECT_EQ(keysText(mapKeys), "(-0, 0)(1, 5)(2, 0)(2, 1)");

    Set<GPoint> seen;
    // The five points hold one duplicate, (3, -1), which leaves four. (-3, 1) and (-3, 0) share x
    // and are told apart by y.
    for (GPoint pt : {GPoint(3, -1), GPoint(-3, 1), GPoint(3, -1), GPoint(0.5, 0), GPoint(-3, 0)}) {
        seen.add(pt);
    }
    EXPECT_EQ(seen.size(), 4);
    EXPECT_TRUE(seen.contains(GPoint(0.5, -0.0)));
    EXPECT_FALSE(seen.contains(GPoint(-1, 3)));
    std::vector<GPoint> setValues(seen.begin(), seen.end());
    EXPECT_EQ(keysText(setValues), "(-3, 0)(-3, 1)(0.5, 0)(3, -1)");
}

}  // namespace
