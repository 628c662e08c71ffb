// gtypes.h - positions and sizes in the graphics window.
/**
 * @addtogroup graphics
 *
 * GPoint (a position), GDimension (a size) and GRectangle (a position with a
 * size) are plain double-valued values without setters: a value changes only
 * by assigning a whole new one. Coordinates are window pixels, x to the
 * right and y downwards, but the types attach no unit to their numbers.
 *
 *     GRectangle box(10, 20, 30, 40);
 *     if (box.contains(GPoint(15, 25))) cout << box.toString() << endl;
 *     // prints (10, 20, 30, 40)
 *
 * Equality compares every field with ordinary double comparison, so a NaN
 * field makes a value unequal to everything, itself included. The ordering
 * is lexicographic in field order; a NaN in an early field defers to the
 * later fields. Together with hashCode this lets the types serve as keys.
 *
 * @{
 */
#ifndef SUPPORTLIB_GTYPES_H
#define SUPPORTLIB_GTYPES_H

#include <string>

/// A position (x, y) in window pixels, x to the right and y downwards;
/// GPoint() is (0, 0). A value: it changes only by assigning a new one.
///
///     GPoint corner(10, 20);
///     gw.drawLine(corner, GPoint(corner.getX() + 50, corner.getY()));
///
/// @see GRectangle, GDimension, GWindow::drawLine()
class GPoint {
public:
    /// The point (0, 0).
    GPoint();
    /// The point (x, y).
    GPoint(double x, double y);

    /// The horizontal coordinate.
    double getX() const;
    /// The vertical coordinate.
    double getY() const;
    /// The text "(x, y)" with each number as realToString writes it: "(1.5, 2)".
    std::string toString() const;

private:
    double x;
    double y;
};

/// A size (width, height) in window pixels; GDimension() is (0, 0). A
/// value: it changes only by assigning a new one.
///
///     GDimension size(200, 100);
///     gw.drawRect(10, 10, size.getWidth(), size.getHeight());
///
/// @see GPoint, GRectangle
class GDimension {
public:
    /// The size (0, 0).
    GDimension();
    /// The size (width, height); any numbers, negative ones included.
    GDimension(double width, double height);

    /// The width.
    double getWidth() const;
    /// The height.
    double getHeight() const;
    /// The text "(width, height)" with each number as realToString writes it.
    std::string toString() const;

private:
    double width;
    double height;
};

/// A rectangle with its top-left corner at (x, y); GRectangle() is (0, 0, 0, 0).
/// A width or height of zero or less is legal and makes the rectangle empty.
///
///     GRectangle button(10, 10, 80, 30);
///     GMouseEvent click;
///     waitForClick(click);
///     if (button.contains(click.getX(), click.getY())) cout << "pressed" << endl;
///
/// @see GPoint, GDimension, GWindow::fillRect()
class GRectangle {
public:
    /// The rectangle (0, 0, 0, 0).
    GRectangle();
    /// The rectangle at (x, y) of the given size, stored as given.
    GRectangle(double x, double y, double width, double height);

    /// The left edge.
    double getX() const;
    /// The top edge.
    double getY() const;
    /// The width.
    double getWidth() const;
    /// The height.
    double getHeight() const;
    /// True when the width or the height is zero or less (a NaN size is not empty).
    bool isEmpty() const;
    /// True when x lies in [getX(), getX() + width) and y in [getY(), getY() + height):
    /// the left and top edges are inside, the right and bottom edges outside,
    /// NaN never. An empty rectangle contains nothing.
    bool contains(double x, double y) const;
    /// contains(pt.getX(), pt.getY()).
    bool contains(GPoint pt) const;
    /// The text "(x, y, width, height)" with each number as realToString writes it.
    std::string toString() const;

private:
    double x;
    double y;
    double width;
    double height;
};

/// True when every field of a equals the same field of b (false for any NaN field).
bool operator==(const GPoint& a, const GPoint& b);
/// Exactly !(a == b).
bool operator!=(const GPoint& a, const GPoint& b);
/// Lexicographic by x then y; an x pair that is equal or has a NaN defers to y.
bool operator<(const GPoint& a, const GPoint& b);
/// Lexicographic by x then y, y compared with <=.
bool operator<=(const GPoint& a, const GPoint& b);
/// Lexicographic by x then y, y compared with >.
bool operator>(const GPoint& a, const GPoint& b);
/// Lexicographic by x then y, y compared with >=.
bool operator>=(const GPoint& a, const GPoint& b);
/// XOR of the 32-bit halves of the bit patterns of x and y, without bit 31:
/// never negative, the same for values that differ only in signs of fields.
int hashCode(const GPoint& pt);

/// True when width and height are equal (false for any NaN field).
bool operator==(const GDimension& a, const GDimension& b);
/// Exactly !(a == b).
bool operator!=(const GDimension& a, const GDimension& b);
/// Lexicographic by width then height; a width pair equal or with a NaN defers to height.
bool operator<(const GDimension& a, const GDimension& b);
/// Lexicographic by width then height, height compared with <=.
bool operator<=(const GDimension& a, const GDimension& b);
/// Lexicographic by width then height, height compared with >.
bool operator>(const GDimension& a, const GDimension& b);
/// Lexicographic by width then height, height compared with >=.
bool operator>=(const GDimension& a, const GDimension& b);
/// XOR of the 32-bit halves of the bit patterns of width and height, without bit 31.
int hashCode(const GDimension& dim);

/// True when x, y, width and height are all equal (false for any NaN field).
bool operator==(const GRectangle& a, const GRectangle& b);
/// Exactly !(a == b).
bool operator!=(const GRectangle& a, const GRectangle& b);
/// Lexicographic by x, y, width, then height; a pair equal or with a NaN defers
/// to the next field.
bool operator<(const GRectangle& a, const GRectangle& b);
/// Lexicographic as for <, the height compared with <=.
bool operator<=(const GRectangle& a, const GRectangle& b);
/// Lexicographic as for <, the height compared with >.
bool operator>(const GRectangle& a, const GRectangle& b);
/// Lexicographic as for <, the height compared with >=.
bool operator>=(const GRectangle& a, const GRectangle& b);
/// XOR of the 32-bit halves of the bit patterns of all four fields, without bit 31.
int hashCode(const GRectangle& r);
/// @}

#endif
