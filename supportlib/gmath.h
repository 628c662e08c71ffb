// gmath.h - angles in degrees and vectors in window coordinates.
/**
 * @addtogroup graphics
 *
 * Angles are in degrees and measured counter-clockwise as the eye sees the
 * window, where y grows downwards; so the vector (0, -1) points straight up
 * at 90 degrees:
 *
 *     double a = vectorAngle(1, -1);            // 45
 *     double d = vectorDistance(GPoint(3, 4));  // 5
 *     double s = sinDegrees(30);                // 0.49999999999999994
 *
 * The conversions use PI and round like the plain formulas they name.
 *
 * @{
 */
#ifndef SUPPORTLIB_GMATH_H
#define SUPPORTLIB_GMATH_H

#include "gtypes.h"

/// The double nearest to pi.
inline constexpr double PI = 3.141592653589793;

/// The double nearest to e.
inline constexpr double E = 2.718281828459045;

/// radians * 180 / PI, multiplied first: toDegrees(PI) is exactly 180.
double toDegrees(double radians);

/// degrees * PI / 180, multiplied first: toRadians(180) is exactly PI.
double toRadians(double degrees);

/// The sine of angle degrees, computed as sin(toRadians(angle)).
double sinDegrees(double angle);

/// The cosine of angle degrees, computed as cos(toRadians(angle)).
double cosDegrees(double angle);

/// The tangent of angle degrees, computed as tan(toRadians(angle)).
double tanDegrees(double angle);

/// The angle of the vector (x, y) in degrees, in [-180, 180], counter-clockwise
/// on the screen from the positive x axis: toDegrees(atan2(-y, x)). The zero
/// vector (either sign of zero) gives 0; (1, 0) gives -0, (-1, 0) gives -180
/// and (-1, -0) gives 180. A NaN coordinate gives NaN.
double vectorAngle(double x, double y);

/// vectorAngle(pt.getX(), pt.getY()).
double vectorAngle(const GPoint& pt);

/// sqrt(x * x + y * y), the plain formula: it overflows to infinity for huge
/// coordinates rather than scaling them.
double vectorDistance(double x, double y);

/// vectorDistance(pt.getX(), pt.getY()).
double vectorDistance(const GPoint& pt);
/// @}

#endif
