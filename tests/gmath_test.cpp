/*
 * Checks the angle conversions, degree trigonometry and vector functions of gmath.h against exact
 * doubles, with no tolerance. Each table row carries a result already computed at the call site,
 * and one shared helper compares it with the expected value and reports a mismatch. Infinities,
 * NaN and signed zeros appear as ordinary expected values, so a change in rounding or in the sign
 * of a zero fails a test.
 */
#include "gmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The same double bit for bit as far as it matters: NaN matches NaN and
// the sign of a zero must agree.
bool sameDouble(double a, double b) {
    // NaN compares unequal even to itself, so it has to be settled before the == below.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // 0.0 == -0.0 is true, so only the sign bit tells the two zeros apart.
    return a == b && std::signbit(a) == std::signbit(b);
}

// Seventeen significant digits tell any two doubles apart; the stream's default of six would print
// 0.49999999999999994 as 0.5.
std::string exact(double d) {
    std::ostringstream out;
    out << std::setprecision(17) << d;
    return out.str();
}

struct Row {
    std::string call;
    double result;
    double expected;
};

void expectExactly(std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // A failed EXPECT_TRUE doesn't end the test, so the remaining rows are still checked.
        EXPECT_TRUE(sameDouble(row.result, row.expected))
            << row.call << " gave " << exact(row.result) << ", expected " << exact(row.expected);
    }
}

TEST(GMath, ConstantsAreTheNearestDoubles) {
    EXPECT_EQ(PI, std::acos(-1.0));
    EXPECT_EQ(E, std::exp(1.0));
}

// The results keep the rounding of the radians: sinDegrees(180) is the sine of the double nearest
// pi, which gives about 1.22e-16 instead of 0. 1e308 radians would be about 5.7e309 degrees,
// beyond the largest double, hence Inf.
TEST(GMath, ConversionsAndTrigonometryGiveTheseExactDoubles) {
    expectExactly({
        {"toDegrees(PI)", toDegrees(PI), 180},
        {"toRadians(180)", toRadians(180), PI},
        {"toDegrees(-PI / 2)", toDegrees(-PI / 2), -90},
        {"toDegrees(0.1)", toDegrees(0.1), 5.729577951308232},
        {"toRadians(3)", toRadians(3), 0.05235987755982988},
        {"toRadians(89)", toRadians(89), 1.5533430342749535},
        {"toRadians(-0.0)", toRadians(-0.0), -0.0},
        {"toDegrees(1e308)", toDegrees(1e308), Inf},
        {"sinDegrees(30)", sinDegrees(30), 0.49999999999999994},
        {"sinDegrees(180)", sinDegrees(180), 1.2246467991473532e-16},
        {"sinDegrees(-0.0)", sinDegrees(-0.0), -0.0},
        {"cosDegrees(60)", cosDegrees(60), 0.5000000000000001},
        {"cosDegrees(90)", cosDegrees(90), 6.123233995736766e-17},
        {"cosDegrees(0)", cosDegrees(0), 1},
        {"tanDegrees(45)", tanDegrees(45), 0.9999999999999999},
        {"tanDegrees(0)", tanDegrees(0), 0},
        {"sinDegrees(NaN)", sinDegrees(NaN), NaN},
    });
}

// Screen y grows downwards, so (0, -1) points up and gives 90. On the x axis the sign of y picks
// the side: (-1, 0) gives -180 but (-1, -0.0) gives 180. The origin gives plain 0 whatever the
// signs of its zeros, where atan2(0.0, -0.0) would give pi.
TEST(GMath, VectorAngleCountsUpOnTheScreenWithSignedZeros) {
    expectExactly({
        {"vectorAngle(0, -1)", vectorAngle(0, -1), 90},
        {"vectorAngle(0, 1)", vectorAngle(0, 1), -90},
        {"vectorAngle(1, -1)", vectorAngle(1, -1), 45},
        {"vectorAngle(-1, 1)", vectorAngle(-1, 1), -135},
        {"vectorAngle(3, 4)", vectorAngle(3, 4), -53.13010235415598},
        {"vectorAngle(1, 0)", vectorAngle(1, 0), -0.0},
        {"vectorAngle(1, -0.0)", vectorAngle(1, -0.0), 0},
        {"vectorAngle(-1, 0)", vectorAngle(-1, 0), -180},
        {"vectorAngle(-1, -0.0)", vectorAngle(-1, -0.0), 180},
        {"vectorAngle(0, 0)", vectorAngle(0, 0), 0},
        {"vectorAngle(-0.0, -0.0)", vectorAngle(-0.0, -0.0), 0},
        {"vectorAngle(-0.0, 0)", vectorAngle(-0.0, 0), 0},
        {"vectorAngle(1, 1e-300)", vectorAngle(1, 1e-300), -5.729577951308232e-299},
        {"vectorAngle(NaN, 0)", vectorAngle(NaN, 0), NaN},
        {"vectorAngle(0, NaN)", vectorAngle(0, NaN), NaN},
        {"vectorAngle(GPoint(0, -1))", vectorAngle(GPoint(0, -1)), 90},
        {"vectorAngle(GPoint(-1, -0.0))", vectorAngle(GPoint(-1, -0.0)), 180},
        {"vectorAngle(GPoint())", vectorAngle(GPoint()), 0},
    });
}

// The squares may overflow: 1e200 squared exceeds the double range, so the result is Inf, where
// std::hypot would return about 1.41e200.
TEST(GMath, VectorDistanceIsThePlainFormula) {
    expectExactly({
        {"vectorDistance(3, 4)", vectorDistance(3, 4), 5},
        {"vectorDistance(-3, -4)", vectorDistance(-3, -4), 5},
        {"vectorDistance(0, 0)", vectorDistance(0, 0), 0},
        {"vectorDistance(GPoint(1, -1))", vectorDistance(GPoint(1, -1)), std::sqrt(2.0)},
        {"vectorDistance(GPoint(-0.0, 5))", vectorDistance(GPoint(-0.0, 5)), 5},
        {"vectorDistance(1e200, 1e200)", vectorDistance(1e200, 1e200), Inf},
        {"vectorDistance(NaN, 1)", vectorDistance(NaN, 1), NaN},
    });
}

}  // namespace
