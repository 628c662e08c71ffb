// The pixel rules of shapes (see private/gpixelrulespriv.h). Rectangles, ovals,
// arcs and wedges are rasterised here rather than by the window toolkit, so
// that they are exact at every position and size, exactly symmetric, fill
// and outline agree, and a full wedge is the oval.
//
// | Shape              | Here                                                    |
// |--------------------|---------------------------------------------------------|
// | rectangles         | rectRuns: one run a row, or the outline's edges          |
// | ovals              | ovalRuns: the pixels whose centres lie in the inscribed  |
// |                    | ellipse, found row by row in integers (OvalRows)         |
// | outlines of ovals  | the fill's pixels with a neighbour outside the fill      |
// | arcs and wedges    | arcRuns: the outline's or the fill's pixels whose angle  |
// |                    | on the oval stretched to a circle lies in the range      |
// | huge boxes         | clipped to the surface in floating point first           |
//
// No shared state: every function works on its arguments alone, on any thread.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "private/gpixelrulespriv.h"

namespace gpixelrules {
namespace {

constexpr double kMaxRounded = 1e307;
constexpr double kMaxEdge = 1125899906842624.0;  // 2^50
constexpr double kMaxExactSide = 2147483648.0;   // 2^31: the products below fit 128 bits

// The rows top to bottom that lie on a surface of the given height; false
// when none does.
bool visibleRows(double top, double bottom, int height, int& first, int& last) {
    double from = std::max(top, 0.0), to = std::min(bottom, height - 1.0);
    if (from > to) return false;
    first = int(from);
    last = int(to);
    return true;
}

// Narrows columns first to last to those on a surface of the given width;
// false when none is.
bool clipColumns(double& first, double& last, int width) {
    first = std::max(first, 0.0);
    last = std::min(last, width - 1.0);
    return first <= last;
}

// Sends the part of columns first to last of row that lies on a surface of
// the given width, if any.
void sendClipped(int row, double first, double last, int width, const RunSink& sink) {
    if (clipColumns(first, last, width)) sink(PixelRun{row, int(first), int(last)});
}

// The oval of a box, row by row. With u and v a pixel's column and row
// from the box's top-left corner, its centre lies inside the ellipse when
// (kH)^2 + (dW)^2 <= (WH)^2 for k = 2u - w, d = 2v - h, W = w + 1 and
// H = h + 1. Row v covers the columns whose k runs from -K to K, its half
// span K having the parity of w. Each row's K is found from the row
// before's in a few integer steps; a square root gives the first one.
class OvalRows {
public:
    explicit OvalRows(const ShapeBox& box)
        : box(box),
          W(box.w + 1),
          H(box.h + 1),
          middle(std::fmod(box.w, 2.0)),
          exact(W <= kMaxExactSide && H <= kMaxExactSide),
          w(exact ? int64_t(box.w) : 0),
          wh(exact ? int64_t(W) * int64_t(H) : 0) {}

    // Calls emit(row, first, last) for the runs of the filled oval or of its
    // outline, in surface rows and columns (columns not yet clipped), for
    // the rows that lie on a surface of the given height. Row v of the box
    // and row h - v have the same runs, so only the top half's are found:
    // those of the rows that lie on the surface or whose mirror does.
    template <typename Emit>
    void runs(bool outline, int height, Emit emit) const {
        int first, last;
        if (!visibleRows(box.y, box.y + box.h, height, first, last)) return;
        double top = first - box.y, bottom = last - box.y, half = std::floor(box.h / 2);
        double from = half + 1, to = -1;  // the union of the two ranges of v
        for (double lowest : {top, box.h - bottom}) {
            double highest = lowest + (bottom - top);
            if (lowest > half) continue;
            from = std::min(from, std::max(lowest, 0.0));
            to = std::max(to, std::min(highest, half));
        }
        double above = halfSpan(from - 1, -1), here = halfSpan(from, above);
        for (double v = from; v <= to; ++v) {
            double below = halfSpan(v + 1, here);
            // The half span of the pixels whose four neighbours are all filled.
            double inner = outline ? std::min({above, below, here - 2}) : -1;
            double rows[] = {v, box.h - v};
            for (int i = 0; i < (v == box.h - v ? 1 : 2); ++i) {
                if (rows[i] < top || rows[i] > bottom) continue;
                int row = int(box.y + rows[i]);
                if (inner < 0) {
                    emit(row, leftColumn(here), rightColumn(here));
                } else {
                    emit(row, leftColumn(here), leftColumn(inner) - 1);
                    emit(row, rightColumn(inner) + 1, rightColumn(here));
                }
            }
            above = here;
            here = below;
        }
    }

    // The angle of pixel (x, y) in degrees, counter-clockwise from 3
    // o'clock, measured on the oval stretched to a circle.
    double angleOf(int x, int y) const {
        double dx = (2 * (x - box.x) - box.w) / W;
        double dy = (box.h - 2 * (y - box.y)) / H;
        double degrees = std::atan2(dy, dx) * 180.0 / M_PI;
        return degrees < 0 ? degrees + 360.0 : degrees;
    }
    // Whether pixel (x, y) is one of the one to four pixels at the centre,
    // or (exactly) the one pixel whose centre is the oval's: it has no
    // direction, so it lies in every range.
    bool isCentre(int x, int y, bool exactly) const {
        double limit = exactly ? 0 : 1;
        return std::abs(2 * (x - box.x) - box.w) <= limit &&
               std::abs(2 * (y - box.y) - box.h) <= limit;
    }

private:
    using Wide = __int128;

    double leftColumn(double halfSpan) const { return box.x + (box.w - halfSpan) / 2; }
    double rightColumn(double halfSpan) const { return box.x + (box.w + halfSpan) / 2; }

    // The half span of row v of the box, -1 outside it; near is a row's
    // next to it, or -1. The middle row (or two) spans the whole box and
    // every row holds the middle column (or two).
    double halfSpan(double v, double near) const {
        if (v < 0 || v > box.h) return -1;
        double d = 2 * v - box.h;
        if (std::abs(d) <= 1) return box.w;
        double k = exact ? double(exactHalfSpan(int64_t(d), near)) : roughHalfSpan(d);
        return std::max(k, middle);
    }

    // The largest half span whose end pixels' centres lie inside the
    // ellipse, in integers: (kH)^2 may not exceed reach = (WH)^2 - (dW)^2.
    // -1 or -2 when not even the middle pixels' do.
    int64_t exactHalfSpan(int64_t d, double near) const {
        Wide dw = Wide(d) * int64_t(W), reach = Wide(wh) * wh - dw * dw;
        int64_t k = int64_t(near);
        if (near < 0 || !settle(k, reach, 3)) {
            k = int64_t(estimate(double(d)));
            if ((w - k) % 2 != 0) --k;
            settle(k, reach, INT_MAX);
        }
        return k;
    }
    // Moves k by twos to the largest half span that reach admits, in at
    // most steps moves; false when they are not enough.
    bool settle(int64_t& k, Wide reach, int steps) const {
        for (; steps > 0; --steps) {
            if (k + 2 <= w && admits(k + 2, reach)) {
                k += 2;
            } else if (k >= 0 && !admits(k, reach)) {
                k -= 2;
            } else {
                return true;
            }
        }
        return false;
    }
    bool admits(int64_t k, Wide reach) const {
        int64_t kh = k * int64_t(H);
        return Wide(kh) * kh <= reach;
    }
    // The half span of the row at d in floating point, before its parity
    // is set: the ellipse's half width there, within w.
    double estimate(double d) const {
        return std::min(std::floor(W * std::sqrt((H - d) * (H + d)) / H), box.w);
    }

    // The half span of a huge box's row, in floating point.
    double roughHalfSpan(double d) const {
        double k = estimate(d);
        return std::fmod(box.w - k, 2.0) != 0 ? k - 1 : k;
    }

    ShapeBox box;
    double W, H, middle;
    bool exact;
    int64_t w, wh;  // for an exact box: w and W * H
};

}  // namespace

namespace {

// floor(x + 0.5) without a call into the maths library, which a shape makes
// four of: from 2^52 on every double is whole.
double halfUp(double x) {
    double y = x + 0.5;
    if (!(std::abs(y) < 4503599627370496.0)) return y;
    double whole = double(static_cast<std::int64_t>(y));
    return whole > y ? whole - 1 : whole;
}

}  // namespace

double roundToPixel(double x) {
    if (std::isnan(x)) return 0;
    return std::max(-kMaxRounded, std::min(kMaxRounded, halfUp(x)));
}

namespace {

double keptToEdges(double x) { return std::max(-kMaxEdge, std::min(kMaxEdge, x)); }

// The first pixel and the extent of a box's side from its position and size.
void placeSide(double position, double size, double& first, double& extent) {
    double from = roundToPixel(position), to = from + roundToPixel(size);
    first = keptToEdges(from);
    extent = to < from ? -1 : keptToEdges(to) - first;
}

}  // namespace

namespace {

constexpr double kClipEdge = kMaxCoordinate / 2;

bool withinRange(PointD p) {
    return std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate;
}

PointD keptToEdges(PointD p) {
    return {keptToEdges(std::isnan(p.x) ? 0 : p.x), keptToEdges(std::isnan(p.y) ? 0 : p.y)};
}

// One side of the clip square: the points whose x (vertical) or y, times
// sign, is at most kClipEdge.
struct ClipSide {
    bool vertical;
    double sign;

    double along(PointD p) const { return sign * (vertical ? p.x : p.y); }
    bool holds(PointD p) const { return along(p) <= kClipEdge; }
    // Where the segment from p to q crosses the side.
    PointD crossing(PointD p, PointD q) const {
        double t = (kClipEdge - along(p)) / (along(q) - along(p));
        PointD at{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
        (vertical ? at.x : at.y) = sign * kClipEdge;
        return at;
    }
};

constexpr ClipSide kClipSides[] = {{true, 1}, {true, -1}, {false, 1}, {false, -1}};

// The polygon's part that side holds (one pass of Sutherland and Hodgman's
// clipping).
std::vector<PointD> clippedBy(const ClipSide& side, const std::vector<PointD>& points) {
    std::vector<PointD> kept;
    for (size_t i = 0; i < points.size(); ++i) {
        PointD previous = points[(i + points.size() - 1) % points.size()], point = points[i];
        if (side.holds(point) != side.holds(previous))
            kept.push_back(side.crossing(previous, point));
        if (side.holds(point)) kept.push_back(point);
    }
    return kept;
}

}  // namespace

bool clipSegment(PointD& a, PointD& b) {
    if (withinRange(a) && withinRange(b)) return true;
    a = keptToEdges(a);
    b = keptToEdges(b);
    for (const ClipSide& side : kClipSides) {
        if (!side.holds(a) && !side.holds(b)) return false;
        if (!side.holds(a)) a = side.crossing(a, b);
        if (!side.holds(b)) b = side.crossing(a, b);
    }
    return true;
}

std::vector<PointD> clipPolygon(std::vector<PointD> points) {
    if (std::all_of(points.begin(), points.end(), withinRange)) return points;
    for (PointD& p : points) p = keptToEdges(p);
    for (const ClipSide& side : kClipSides) points = clippedBy(side, points);
    return points;
}

ShapeBox::ShapeBox(double x, double y, double width, double height) {
    placeSide(x, width, this->x, w);
    placeSide(y, height, this->y, h);
}

int Round(double x) {
    return int(
        std::max<double>(-kMaxCoordinate, std::min<double>(kMaxCoordinate, roundToPixel(x))));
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

bool clipBox(const ShapeBox& box, int width, int height, PixelRect& rect) {
    double first = box.x, last = box.x + box.w;
    if (box.empty() || !visibleRows(box.y, box.y + box.h, height, rect.top, rect.bottom) ||
        !clipColumns(first, last, width)) {
        return false;
    }
    rect.first = int(first);
    rect.last = int(last);
    return true;
}

void rectRuns(const ShapeBox& box, bool outline, int width, int height, const RunSink& sink) {
    PixelRect rect;
    if (!clipBox(box, width, height, rect)) return;
    double left = box.x, right = box.x + box.w;
    PixelRun full{0, rect.first, rect.last};
    for (int row = rect.top; row <= rect.bottom; ++row) {
        if (!outline || row == box.y || row == box.y + box.h) {
            full.row = row;
            sink(full);
            continue;
        }
        if (left == rect.first) sink(PixelRun{row, full.first, full.first});
        if (right == rect.last && right > left) sink(PixelRun{row, full.last, full.last});
    }
}

void ovalRuns(const ShapeBox& box, bool outline, int width, int height, const RunSink& sink) {
    if (box.empty()) return;
    OvalRows(box).runs(outline, height, [&](int row, double first, double last) {
        sendClipped(row, first, last, width, sink);
    });
}

void arcRuns(const ShapeBox& box, const ArcRange& range, bool wedge, int width, int height,
             const RunSink& sink) {
    if (box.empty()) return;
    OvalRows oval(box);
    auto inRange = [&](int x, int y) {
        return oval.isCentre(x, y, !wedge) || range.contains(oval.angleOf(x, y));
    };
    oval.runs(!wedge, height, [&](int row, double from, double to) {
        if (!clipColumns(from, to, width)) return;
        int last = int(to);
        for (int x = int(from); x <= last; ++x) {
            if (!inRange(x, row)) continue;
            int end = x;
            while (end < last && inRange(end + 1, row)) ++end;
            sink(PixelRun{row, x, end});
            x = end;
        }
    });
}

}  // namespace gpixelrules
