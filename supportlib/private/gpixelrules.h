/*
 * gpixelrules.h - the pixel rules of the graphics window's shapes, free of
 * the window toolkit: how coordinates round to pixels, the box of a shape,
 * and which pixels of each row an oval, its outline, an arc or a wedge
 * covers. The rules yield runs of pixels; only the filling of the runs
 * touches a surface (gplatform-shapes.cpp).
 *
 *     ShapeBox box(10, 10, 40, 20);    // columns 10..50, rows 10..30
 *     ovalRuns(box, false, 200, 100, [](const PixelRun& run) { fill(run); });
 *     arcRuns(box, ArcRange(0, 90), true, 200, 100, fillRun);  // a quarter wedge
 */
#ifndef SUPPORTLIB_PRIVATE_GPIXELRULES_H
#define SUPPORTLIB_PRIVATE_GPIXELRULES_H

#include <functional>

namespace gpixelrules {

/// Pixel coordinates are kept within a range that the raster engine's fixed
/// point arithmetic holds; beyond it a shape is clipped there.
constexpr int kMaxCoordinate = 1 << 23;

/// x rounded half up to a whole pixel and kept within +-kMaxCoordinate; 0
/// for NaN.
int Round(double x);

/// The box of a shape of width w and height h at (x, y): columns x to x + w
/// and rows y to y + h, both inclusive; empty for a negative w or h.
struct ShapeBox {
    int x, y, w, h;
    ShapeBox(double x, double y, double width, double height)
        : x(Round(x)), y(Round(y)), w(Round(width)), h(Round(height)) {}
    bool empty() const { return w < 0 || h < 0; }
};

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

/// Receives the runs of a shape, each within the surface and not empty.
using RunSink = std::function<void(const PixelRun&)>;

/// The runs of the filled oval inscribed in box (outline false) or of its
/// outline, clipped to a surface of width by height pixels. The oval runs
/// through the centres of the box's outermost pixels and is exactly
/// symmetric; every row of the box holds at least its middle pixel or two.
void ovalRuns(const ShapeBox& box, bool outline, int width, int height, const RunSink& sink);

/// The runs of the arc of that oval over range (wedge false: the outline's
/// pixels in range) or of its wedge (the filled oval's pixels in range, and
/// the centre), clipped as ovalRuns. Angles are measured on the oval
/// stretched to a circle, so a full wedge is the filled oval.
void arcRuns(const ShapeBox& box, const ArcRange& range, bool wedge, int width, int height,
             const RunSink& sink);

}  // namespace gpixelrules

#endif
