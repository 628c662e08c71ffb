/*
 * gpixelrulespriv.h - the pixel rules of the graphics window's shapes, free of
 * the window toolkit: how coordinates round to pixels, the box of a shape,
 * and which pixels of each row a rectangle, an oval, their outlines, an arc
 * or a wedge covers. The rules yield runs of pixels; only the filling of the
 * runs touches a surface (gplatform-shapes.cpp).
 *
 *     ShapeBox box(10, 10, 40, 20);    // columns 10..50, rows 10..30
 *     ovalRuns(box, false, 200, 100, [](const PixelRun& run) { fill(run); });
 *     arcRuns(box, ArcRange(0, 90), true, 200, 100, fillRun);  // a quarter wedge
 *
 * The oval of a box: pixel (column, row) of the box is in the filled oval
 * when its centre lies inside or on the ellipse inscribed in the box's outer
 * edges (centre at the middle of the box, semi-axes (w + 1) / 2 and
 * (h + 1) / 2), and so are the box's middle row (or two) and middle column
 * (or two), which a thin box's ellipse would otherwise miss at its ends. The
 * outline is the filled oval's pixels that have a left, right, upper or lower
 * neighbour outside it. Exact for boxes of up to 2^31 pixels a side; larger
 * ones are computed in floating point.
 */
#ifndef SUPPORTLIB_PRIVATE_GPIXELRULESPRIV_H
#define SUPPORTLIB_PRIVATE_GPIXELRULESPRIV_H

#include <functional>
#include <vector>

namespace gpixelrules {

/// Pixel coordinates handed to the raster engine are kept within a range
/// that its fixed point arithmetic holds.
constexpr int kMaxCoordinate = 1 << 23;

/// x rounded half up to a whole pixel and kept within +-kMaxCoordinate; 0
/// for NaN.
int Round(double x);

/// x rounded half up to a whole pixel in floating point and kept within
/// +-1e307, so that a sum of two stays finite; 0 for NaN.
double roundToPixel(double x);

/// The box of a shape of width w and height h at (x, y): columns x to x + w
/// and rows y to y + h, both inclusive; empty for a negative w or h. Its
/// edges are whole pixels held as doubles, found before they are kept within
/// +-2^50 (where a huge box is as good as infinite), so that a huge shape is
/// clipped in one piece before any conversion to int.
struct ShapeBox {
    double x, y, w, h;
    ShapeBox(double x, double y, double width, double height);
    bool empty() const { return w < 0 || h < 0; }
};

/// A point of a line or polygon, in pixels before rounding.
struct PointD {
    double x, y;
};

/// Cuts the segment from a to b to the part within +-2^22 pixels (far
/// beyond any window) in floating point, so that a far end point keeps the
/// line's direction when the ends are rounded; false when no part lies
/// there. A segment within +-kMaxCoordinate is left as it is; coordinates
/// beyond +-2^50 are first kept there, NaN taken as 0.
bool clipSegment(PointD& a, PointD& b);

/// The closed polygon through points cut to the same square as
/// clipSegment's, its parts outside replaced by the square's edges; left as
/// it is when it lies within +-kMaxCoordinate.
std::vector<PointD> clipPolygon(std::vector<PointD> points);

/// The arc's range of angles, counter-clockwise from 3 o'clock, from the
/// layer's degrees through the surface's whole degrees (0 at 12 o'clock,
/// clockwise): surface start Round(90 - start), extent Round(-sweep).
class ArcRange {
public:
    ArcRange(double start, double sweep);
    /// Whether the angle degrees (0 to 360) lies in the range, ends included.
    bool contains(double degrees) const;

private:
    bool full;
    int first, length;
};

/// Columns first to last (inclusive) of one row.
struct PixelRun {
    int row, first, last;
};

/// Receives the runs of a shape, each within the surface and not empty; the
/// runs of one row come left to right (rows in any order), and no two runs of
/// a shape overlap.
using RunSink = std::function<void(const PixelRun&)>;

/// Rows top to bottom and columns first to last of a surface, all inclusive.
struct PixelRect {
    int top, bottom, first, last;
};

/// The pixels of the filled box that lie on a surface of width by height
/// pixels; false when none does.
bool clipBox(const ShapeBox& box, int width, int height, PixelRect& rect);

/// The runs of the filled box (outline false) or of its one-pixel frame,
/// clipped to a surface of width by height pixels.
void rectRuns(const ShapeBox& box, bool outline, int width, int height, const RunSink& sink);

/// The runs of the filled oval of box (outline false) or of its outline (see
/// the top of this file), clipped as rectRuns.
void ovalRuns(const ShapeBox& box, bool outline, int width, int height, const RunSink& sink);

/// The runs of the arc of that oval over range (wedge false: the outline's
/// pixels in range) or of its wedge (the filled oval's pixels in range, and
/// the centre's one to four pixels), clipped as rectRuns. Angles are measured
/// on the oval stretched to a circle, so a full wedge is the filled oval. A
/// pixel whose centre is the oval's own (as the one pixel of a 0 x 0 box, or
/// the middle of a flat one) has no angle and lies in every range.
void arcRuns(const ShapeBox& box, const ArcRange& range, bool wedge, int width, int height,
             const RunSink& sink);

}  // namespace gpixelrules

#endif
