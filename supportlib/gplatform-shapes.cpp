/*
 * gplatform-shapes.cpp - the graphics window's shapes on Qt 6: lines,
 * rectangles, polygons, ovals, arcs and wedges, each one drawing step on
 * the current surface in the pen colour.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | pen, shapes              | one-pixel pen, no antialiasing, pixels replaced; Qt's    |
 * |                          | lines and polygons; rectangles, ovals, arcs and wedges   |
 * |                          | as the runs of gpixelrules, in boxes of w + 1 by h + 1   |
 * | arc angles               | surface start Round(90 - start), extent Round(-sweep),   |
 * |                          | measured on the oval stretched to a circle               |
 * | far points               | lines and polygons cut to +-2^22 pixels in floating      |
 * |                          | point (gpixelrules) before they are rounded              |
 * | polygon regions          | QPolygon, filled with the even-odd rule, then framed,    |
 * |                          | so that the fill covers the outline's pixels             |
 *
 * Shared state: none of its own. Each shape runs inside a DrawingScope,
 * so the surface and the pen colour are read with osLock held.
 */
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "private/gdrawingscopepriv.h"
#include "private/gpixelrulespriv.h"
#include "private/gplatform.h"

using gpixelrules::ArcRange;
using gpixelrules::PixelRun;
using gpixelrules::PointD;
using gpixelrules::Round;
using gpixelrules::ShapeBox;
using gplatform::DrawingScope;
using gplatform::penQColor;

namespace {

// The pen for outlines and the brush for fills, both in the pen colour.
void outlinePen(QPainter& p) SUPPORTLIB_REQUIRES(gplatform::osLock) {
    p.setPen(QPen(penQColor(), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
}

void fillBrush(QPainter& p) SUPPORTLIB_REQUIRES(gplatform::osLock) {
    p.setPen(Qt::NoPen);
    p.setBrush(penQColor());
}

// A shape drawn on the current surface under the drawing protocol.
template <typename Draw>
void drawShape(int id, Draw draw) {
    DrawingScope scope(id);
    QPainter* p = scope.surface();
    if (p != nullptr) draw(*p);
}

// A shape in the box of a rectangle, oval or arc, drawn under the drawing
// protocol; nothing for an empty box.
template <typename Draw>
void drawInBox(int id, double x, double y, double width, double height, Draw draw) {
    ShapeBox box(x, y, width, height);
    if (box.empty()) return;
    drawShape(id, [&](QPainter& p) SUPPORTLIB_REQUIRES(gplatform::osLock) { draw(p, box); });
}

// The surface's pixels, which every surface (the buffer, what the window
// shows) has, since both are images.
QImage& surfaceImage(QPainter& p) { return *static_cast<QImage*>(p.device()); }

// Sets count pixels from line on to color. The copies of sixteen become wide
// stores (a plain loop stores one pixel at a time): a short run in two
// copies that may overlap, a long one one pixel at a time up to a 16-byte
// boundary, then sixteen at a time.
inline __attribute__((always_inline)) void fillPixelsIn(QRgb* line, int count, QRgb color) {
    const QRgb sixteen[16] = {color, color, color, color, color, color, color, color,
                              color, color, color, color, color, color, color, color};
    if (count >= 8 && count < 16) {
        std::memcpy(line, sixteen, 8 * sizeof(QRgb));
        std::memcpy(line + count - 8, sixteen, 8 * sizeof(QRgb));
        return;
    }
    if (count >= 4 && count < 8) {
        std::memcpy(line, sixteen, 4 * sizeof(QRgb));
        std::memcpy(line + count - 4, sixteen, 4 * sizeof(QRgb));
        return;
    }
    QRgb* end = line + count;
    while (line < end && reinterpret_cast<std::uintptr_t>(line) % 16 != 0) *line++ = color;
    for (; end - line >= 16; line += 16) std::memcpy(line, sixteen, sizeof sixteen);
    for (; end - line >= 4; line += 4) std::memcpy(line, sixteen, 4 * sizeof(QRgb));
    while (line < end) *line++ = color;
}

// Sets count pixels in each of rows lines, stride pixels apart, from line
// on, to color: a filled rectangle in one call.
inline __attribute__((always_inline)) void fillRowsIn(QRgb* line, qsizetype stride, int rows,
                                                      int count, QRgb color) {
    for (int row = 0; row < rows; ++row, line += stride) fillPixelsIn(line, count, color);
}

void fillRowsPlain(QRgb* line, qsizetype stride, int rows, int count, QRgb color) {
    fillRowsIn(line, stride, rows, count, color);
}

__attribute__((target("avx2"))) void fillRowsAvx2(QRgb* line, qsizetype stride, int rows, int count,
                                                  QRgb color) {
    fillRowsIn(line, stride, rows, count, color);
}

// The fill for this processor, with AVX2's wider stores where it has them,
// chosen at the first shape: a resolver run by the loader would run before
// the sanitizers' runtimes are ready, and a choice made at static
// initialisation could come after a window made at file scope draws.
using PixelFill = void (*)(QRgb*, qsizetype, int, int, QRgb);
PixelFill pixelFill() {
    static const PixelFill chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? fillRowsAvx2 : fillRowsPlain;
    }();
    return chosen;
}

// Fills runs and rectangles of the surface in the pen colour; they lie
// within it.
class RunFiller {
public:
    explicit RunFiller(QPainter& p) SUPPORTLIB_REQUIRES(gplatform::osLock)
        : pixels(surfaceImage(p).bits()),
          linePixels(surfaceImage(p).bytesPerLine() / qsizetype(sizeof(QRgb))),
          columns(surfaceImage(p).width()),
          rows(surfaceImage(p).height()),
          color(gplatform::penPixel()),
          fill(pixelFill()) {}
    void operator()(const PixelRun& run) const {
        fill(pixelAt(run.row, run.first), linePixels, 1, run.last - run.first + 1, color);
    }
    void operator()(const gpixelrules::PixelRect& rect) const {
        fill(pixelAt(rect.top, rect.first), linePixels, rect.bottom - rect.top + 1,
             rect.last - rect.first + 1, color);
    }
    int width() const { return columns; }
    int height() const { return rows; }

private:
    QRgb* pixelAt(int row, int column) const {
        return reinterpret_cast<QRgb*>(pixels) + qsizetype(row) * linePixels + column;
    }

    uchar* pixels;
    qsizetype linePixels;
    int columns, rows;
    QRgb color;
    PixelFill fill;
};

// The rule of a box shape: gpixelrules::rectRuns or ovalRuns.
using BoxRule = void (*)(const ShapeBox&, bool, int, int, const gpixelrules::RunSink&);

// The runs of rule for the box (its outline or its fill) filled under the
// drawing protocol.
void drawBoxRuns(int id, double x, double y, double width, double height, BoxRule rule,
                 bool outline) {
    drawInBox(id, x, y, width, height,
              [&](QPainter& p, const ShapeBox& box) SUPPORTLIB_REQUIRES(gplatform::osLock) {
                  RunFiller fill(p);
                  rule(box, outline, fill.width(), fill.height(), std::cref(fill));
              });
}

void drawArcOn(QPainter& p, const ShapeBox& box, const ArcRange& range, bool wedge)
    SUPPORTLIB_REQUIRES(gplatform::osLock) {
    RunFiller fill(p);
    gpixelrules::arcRuns(box, range, wedge, fill.width(), fill.height(), std::cref(fill));
}

QPoint surfacePoint(const PointD& p) { return QPoint(Round(p.x), Round(p.y)); }

// The polygon shifted by (dx, dy), clipped in floating point, then rounded.
QPolygon surfacePolygon(const Vector<GPoint>& points, double dx, double dy) {
    std::vector<PointD> shifted;
    shifted.reserve(points.size());
    for (int i = 0; i < points.size(); ++i) {
        const GPoint& p = points.get(i);
        shifted.push_back({p.getX() + dx, p.getY() + dy});
    }
    QPolygon polygon;
    for (const PointD& p : gpixelrules::clipPolygon(std::move(shifted))) {
        polygon << surfacePoint(p);
    }
    return polygon;
}

}  // namespace

void GPlatform::drawLine(int id, double x0, double y0, double x1, double y1) {
    PointD from{x0, y0}, to{x1, y1};
    if (!gpixelrules::clipSegment(from, to)) return;
    drawShape(id, [&](QPainter& p) SUPPORTLIB_REQUIRES(gplatform::osLock) {
        outlinePen(p);
        p.drawLine(surfacePoint(from), surfacePoint(to));
    });
}

void GPlatform::drawRect(int id, double x, double y, double width, double height) {
    drawBoxRuns(id, x, y, width, height, gpixelrules::rectRuns, true);
}

// A filled rectangle is filled whole, in one call, rather than row by row.
void GPlatform::fillRect(int id, double x, double y, double width, double height) {
    drawInBox(id, x, y, width, height,
              [](QPainter& p, const ShapeBox& box) SUPPORTLIB_REQUIRES(gplatform::osLock) {
                  RunFiller fill(p);
                  gpixelrules::PixelRect rect;
                  if (gpixelrules::clipBox(box, fill.width(), fill.height(), rect)) fill(rect);
              });
}

void GPlatform::drawOval(int id, double x, double y, double width, double height) {
    drawBoxRuns(id, x, y, width, height, gpixelrules::ovalRuns, true);
}

void GPlatform::fillOval(int id, double x, double y, double width, double height) {
    drawBoxRuns(id, x, y, width, height, gpixelrules::ovalRuns, false);
}

void GPlatform::drawArc(int id, double x, double y, double width, double height, double start,
                        double sweep) {
    ArcRange range(start, sweep);
    drawInBox(id, x, y, width, height,
              [&](QPainter& p, const ShapeBox& box)
                  SUPPORTLIB_REQUIRES(gplatform::osLock) { drawArcOn(p, box, range, false); });
}

void GPlatform::fillArc(int id, double x, double y, double width, double height, double start,
                        double sweep) {
    ArcRange range(start, sweep);
    drawInBox(id, x, y, width, height,
              [&](QPainter& p, const ShapeBox& box)
                  SUPPORTLIB_REQUIRES(gplatform::osLock) { drawArcOn(p, box, range, true); });
}

void GPlatform::drawPolygon(int id, const Vector<GPoint>& points, double dx, double dy) {
    if (points.size() <= 1) return;
    QPolygon polygon = surfacePolygon(points, dx, dy);
    if (polygon.size() <= 1) return;
    drawShape(id, [&](QPainter& p) SUPPORTLIB_REQUIRES(gplatform::osLock) {
        outlinePen(p);
        p.drawPolygon(polygon);
    });
}

void GPlatform::fillPolygon(int id, const Vector<GPoint>& points, double dx, double dy) {
    if (points.size() <= 1) return;
    QPolygon polygon = surfacePolygon(points, dx, dy);
    if (polygon.size() <= 1) return;
    drawShape(id, [&](QPainter& p) SUPPORTLIB_REQUIRES(gplatform::osLock) {
        fillBrush(p);
        p.drawPolygon(polygon, Qt::OddEvenFill);
        outlinePen(p);
        p.drawPolygon(polygon);
    });
}
