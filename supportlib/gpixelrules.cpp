// The pixel rules of shapes (see private/gpixelrules.h). Ovals, arcs and
// wedges are rasterised here rather than by the window toolkit, so that
// they are exactly symmetric, fill and outline agree, and a full wedge is
// the oval.
#include "private/gpixelrules.h"

#include <algorithm>
#include <cmath>

namespace gpixelrules {
namespace {

// The oval of a box, in coordinates relative to the box's top-left pixel.
class OvalRaster {
public:
    explicit OvalRaster(const ShapeBox& box)
        : box(box), cx(box.w / 2.0), cy(box.h / 2.0), a(box.w / 2.0), b(box.h / 2.0) {}

    // Columns first to last (relative to the box) of row j inside the oval.
    void span(int j, int& first, int& last) const {
        double t = b > 0 ? (j - cy) / b : 0.0;
        double half = a * std::sqrt(std::max(0.0, 1.0 - t * t)) + 1e-9;
        first = std::min(int(std::ceil(cx - half)), int(std::floor(cx)));
        last = std::max(int(std::floor(cx + half)), int(std::ceil(cx)));
    }

    // Calls paint(row, first, last) for the runs of the filled oval or of
    // its outline, in surface coordinates, clipped to rows 0 to height - 1.
    template <typename Paint>
    void runs(bool outline, int height, Paint paint) const {
        int top = std::max(0, -box.y), bottom = std::min(box.h, height - 1 - box.y);
        for (int j = top; j <= bottom; ++j) {
            int first, last;
            span(j, first, last);
            if (!outline || j == 0 || j == box.h) {
                paint(box.y + j, box.x + first, box.x + last);
                continue;
            }
            int aboveFirst, aboveLast, belowFirst, belowLast;
            span(j - 1, aboveFirst, aboveLast);
            span(j + 1, belowFirst, belowLast);
            int innerFirst = std::max(aboveFirst, belowFirst);
            int innerLast = std::min(aboveLast, belowLast);
            paint(box.y + j, box.x + first, box.x + std::max(first, innerFirst - 1));
            paint(box.y + j, box.x + std::min(last, innerLast + 1), box.x + last);
        }
    }

    // The angle of pixel (x, y) in degrees, counter-clockwise from 3
    // o'clock, measured on the oval stretched to a circle.
    double angleOf(int x, int y) const {
        double dx = a > 0 ? (x - box.x - cx) / a : 0.0;
        double dy = b > 0 ? (cy - (y - box.y)) / b : 0.0;
        double degrees = std::atan2(dy, dx) * 180.0 / M_PI;
        return degrees < 0 ? degrees + 360.0 : degrees;
    }
    bool isCentre(int x, int y) const {
        return std::abs(x - box.x - cx) <= 0.5 && std::abs(y - box.y - cy) <= 0.5;
    }

private:
    ShapeBox box;
    double cx, cy, a, b;
};

// The part of columns first to last inside a surface of the given width;
// false when none is.
bool clipColumns(int& first, int& last, int width) {
    first = std::max(first, 0);
    last = std::min(last, width - 1);
    return first <= last;
}

}  // namespace

int Round(double x) {
    if (std::isnan(x)) return 0;
    double r = std::floor(x + 0.5);
    return int(std::max<double>(-kMaxCoordinate, std::min<double>(kMaxCoordinate, r)));
}

ArcRange::ArcRange(double start, double sweep) {
    int surfaceStart = Round(90 - start) % 360;
    int surfaceExtent = Round(-sweep);
    full = std::abs(surfaceExtent) >= 360;
    int from = 90 - surfaceStart - std::max(0, surfaceExtent);
    first = ((from % 360) + 360) % 360;
    length = std::abs(surfaceExtent);
}

bool ArcRange::contains(double degrees) const {
    if (full) return true;
    double offset = degrees - first;
    if (offset < 0) offset += 360.0;
    return offset <= length + 1e-9;
}

void ovalRuns(const ShapeBox& box, bool outline, int width, int height, const RunSink& sink) {
    OvalRaster(box).runs(outline, height, [&](int row, int first, int last) {
        if (clipColumns(first, last, width)) sink(PixelRun{row, first, last});
    });
}

void arcRuns(const ShapeBox& box, const ArcRange& range, bool wedge, int width, int height,
             const RunSink& sink) {
    OvalRaster oval(box);
    auto inRange = [&](int x, int y) {
        return range.contains(oval.angleOf(x, y)) || (wedge && oval.isCentre(x, y));
    };
    oval.runs(!wedge, height, [&](int row, int first, int last) {
        if (!clipColumns(first, last, width)) return;
        for (int x = first; x <= last; ++x) {
            if (!inRange(x, row)) continue;
            int end = x;
            while (end < last && inRange(end + 1, row)) ++end;
            sink(PixelRun{row, x, end});
            x = end;
        }
    });
}

}  // namespace gpixelrules
