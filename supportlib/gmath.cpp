/*
 * Converts angles between degrees and radians and measures vectors; the degree functions convert
 * and then call the maths library.
 */
#include "gmath.h"

#include <cmath>

double toDegrees(double radians) { return radians * 180 / PI; }

double toRadians(double degrees) { return degrees * PI / 180; }

double sinDegrees(double angle) { return std::sin(toRadians(angle)); }

double cosDegrees(double angle) { return std::cos(toRadians(angle)); }

double tanDegrees(double angle) { return std::tan(toRadians(angle)); }

double vectorAngle(double x, double y) {
    // Both signs of zero compare equal here; without this, x = -0 and y = 0 would give -180.
    if (x == 0 && y == 0) return 0;
    return toDegrees(std::atan2(-y, x));
}

double vectorAngle(const GPoint& pt) { return vectorAngle(pt.getX(), pt.getY()); }

double vectorDistance(double x, double y) { return std::sqrt(x * x + y * y); }

double vectorDistance(const GPoint& pt) { return vectorDistance(pt.getX(), pt.getY()); }
