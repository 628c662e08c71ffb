// The shapes' pixel rules, without a window: the runs of rectangles, ovals,
// arcs and wedges against brute-force models of their rules, pixel by
// pixel, over tables and many boxes, clipped to small surfaces.
#include "private/gpixelrulespriv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pixelset.h"

namespace {

using ::describe;
using gpixelrules::ArcRange;
using gpixelrules::PixelRun;
using gpixelrules::ShapeBox;

// A surface of width x height pixels and a shape's box on it.
struct Case {
    double x, y, w, h;
    int width, height;
};

std::string describe(const Case& c) {
    std::ostringstream text;
    text << "box (" << c.x << ", " << c.y << ", " << c.w << ", " << c.h << ") on " << c.width
         << " x " << c.height;
    return text.str();
}

// The pixels of the runs that shape yields, which must lie on the surface,
// come left to right within a row and never overlap.
Pixels pixelsOf(const Case& c, const std::function<void(const gpixelrules::RunSink&)>& shape) {
    Pixels pixels;
    PixelRun previous{-1, 0, -1};
    shape([&](const PixelRun& run) {
        EXPECT_TRUE(run.first <= run.last && run.first >= 0 && run.last < c.width && run.row >= 0 &&
                    run.row < c.height)
            << describe(c) << ": run " << run.row << ": " << run.first << ".." << run.last;
        EXPECT_TRUE(run.row != previous.row || run.first > previous.last)
            << describe(c) << ": run " << run.row << ": " << run.first << " after "
            << previous.last;
        previous = run;
        for (int x = run.first; x <= run.last; ++x) {
            EXPECT_TRUE(pixels.insert({x, run.row}).second)
                << describe(c) << ": (" << x << "," << run.row << ") twice";
        }
    });
    return pixels;
}

// The surface's pixels for which inShape(u, v) holds, u and v counted from
// the box's top-left pixel.
Pixels modelOf(const Case& c, const std::function<bool(int64_t, int64_t)>& inShape) {
    Pixels pixels;
    for (int row = 0; row < c.height; ++row) {
        for (int x = 0; x < c.width; ++x) {
            if (inShape(x - int64_t(c.x), row - int64_t(c.y))) pixels.insert({x, row});
        }
    }
    return pixels;
}

// ---- The models ---------------------------------------------------------------

// The filled oval of a w x h box: the pixel's centre inside or on the
// ellipse in the box's outer edges, or the pixel on the middle row or
// column (two for an even count). In 128 bits, which the large boxes need.
bool inOval(int64_t w, int64_t h, int64_t u, int64_t v) {
    if (u < 0 || v < 0 || u > w || v > h) return false;
    __int128 k = 2 * u - w, d = 2 * v - h, W = w + 1, H = h + 1;
    return (k >= -1 && k <= 1) || (d >= -1 && d <= 1) ||
           k * k * H * H + d * d * W * W <= W * W * H * H;
}

// Whether pixel (u, v) of inShape has a left, right, upper or lower
// neighbour outside it.
bool onEdge(const std::function<bool(int64_t, int64_t)>& inShape, int64_t u, int64_t v) {
    return inShape(u, v) &&
           !(inShape(u - 1, v) && inShape(u + 1, v) && inShape(u, v - 1) && inShape(u, v + 1));
}

bool inBox(int64_t w, int64_t h, int64_t u, int64_t v) {
    return u >= 0 && v >= 0 && u <= w && v <= h;
}

// Expects the runs' pixels to be the model's, and names the pixels that
// differ otherwise.
void expectAsModelled(const Pixels& got, const Pixels& want, const std::string& what) {
    Pixels extra, missing;
    for (auto p : got) {
        if (!want.count(p)) extra.insert(p);
    }
    for (auto p : want) {
        if (!got.count(p)) missing.insert(p);
    }
    EXPECT_TRUE(extra.empty() && missing.empty())
        << what << "\n  extra:" << describe(extra) << "\n  missing:" << describe(missing);
}

// Compares the oval's fill and outline runs against the model.
void expectOvalAsModelled(const Case& c) {
    ShapeBox box(c.x, c.y, c.w, c.h);
    auto w = int64_t(c.w), h = int64_t(c.h);
    auto fill = [&](int64_t u, int64_t v) { return inOval(w, h, u, v); };
    for (bool outline : {false, true}) {
        Pixels got = pixelsOf(c, [&](const gpixelrules::RunSink& sink) {
            gpixelrules::ovalRuns(box, outline, c.width, c.height, sink);
        });
        Pixels want = outline ? modelOf(c, [&](int64_t u, int64_t v) { return onEdge(fill, u, v); })
                              : modelOf(c, fill);
        expectAsModelled(got, want, (outline ? "drawOval " : "fillOval ") + describe(c));
    }
}

// ---- Ovals --------------------------------------------------------------------

TEST(OvalRule, EveryBoxUpTo40By40MatchesTheModel) {
    for (int w = 0; w <= 40; ++w) {
        for (int h = 0; h <= 40; ++h) expectOvalAsModelled({2, 3, double(w), double(h), 45, 46});
    }
}

TEST(OvalRule, BoxesAnywhereAroundASmallSurfaceAreClippedToIt) {
    std::mt19937 random(20);
    std::uniform_int_distribution<int> position(-90, 70), size(0, 150);
    for (int i = 0; i < 3000; ++i) {
        expectOvalAsModelled({double(position(random)), double(position(random)),
                              double(size(random)), double(size(random)), 61, 47});
    }
}

TEST(OvalRule, LargeAndThinBoxesMatchTheModelWhereTheyMeetTheSurface) {
    Case rows[] = {
        {-1000000, 5, 2000050, 20, 60, 30},      // the rounded end of a long thin oval
        {-3000, -3000, 6020, 6010, 40, 40},      // the edge of a big circle
        {-19990, -5, 20000, 4, 30, 12},          // right end of a flat one
        {10, -100000, 1, 200010, 20, 30},        // two columns wide
        {0, 0, 4000, 1, 4010, 3},                // two rows high
        {-40000, -30000, 80010, 60010, 30, 30},  // wholly inside
        {0, 0, 30, 1e9, 40, 20},                 // only the top of a tall one
        {0, 19 - 1e9, 30, 1e9, 40, 20},          // only its bottom
        {0, 0, 30, 3e9, 40, 20},                 // in floating point: top
        {0, 19 - 3e9, 30, 3e9, 40, 20},          // and bottom
    };
    for (const Case& row : rows) expectOvalAsModelled(row);
}

TEST(OvalRule, HalfCoordinatesRoundUpAndAZeroBoxIsOnePixel) {
    Case c{-2.5, -2.5, 5, 5, 10, 10};  // box (-2, -2) to (3, 3)
    Pixels got = pixelsOf(c, [&](const gpixelrules::RunSink& sink) {
        gpixelrules::ovalRuns(ShapeBox(c.x, c.y, c.w, c.h), false, c.width, c.height, sink);
    });
    EXPECT_EQ(got, modelOf({-2, -2, 5, 5, 10, 10},
                           [](int64_t u, int64_t v) { return inOval(5, 5, u, v); }));
    for (bool outline : {false, true}) {
        Pixels one = pixelsOf(c, [&](const gpixelrules::RunSink& sink) {
            gpixelrules::ovalRuns(ShapeBox(4, 6, 0, 0), outline, 10, 10, sink);
        });
        EXPECT_EQ(one, Pixels({{4, 6}})) << "outline " << outline;
    }
}

// A huge oval is computed in floating point, and never converted to a
// pixel before it is clipped.
TEST(OvalRule, HugeBoxesCoverTheSurfaceOrMissIt) {
    Case c{-1e300, -1e300, 2e300, 2e300, 20, 10};
    auto count = [&](bool outline, const Case& at) {
        return pixelsOf(at,
                        [&](const gpixelrules::RunSink& sink) {
                            gpixelrules::ovalRuns(ShapeBox(at.x, at.y, at.w, at.h), outline,
                                                  at.width, at.height, sink);
                        })
            .size();
    };
    EXPECT_EQ(count(false, c), 200u);
    EXPECT_EQ(count(true, c), 0u);
    EXPECT_EQ(count(false, {-1e12, -1e12, 2e12, 2e12, 20, 10}), 200u);
    EXPECT_EQ(count(false, {1e12, 0, 1e12, 5, 20, 10}), 0u);
    EXPECT_EQ(count(false, {0, 0, -1, 5, 20, 10}), 0u) << "negative width";
}

// ---- Arcs and wedges ----------------------------------------------------------

Pixels arcPixels(const Case& c, const ArcRange& range, bool wedge) {
    return pixelsOf(c, [&](const gpixelrules::RunSink& sink) {
        gpixelrules::arcRuns(ShapeBox(c.x, c.y, c.w, c.h), range, wedge, c.width, c.height, sink);
    });
}

Pixels ovalPixels(const Case& c, bool outline) {
    return pixelsOf(c, [&](const gpixelrules::RunSink& sink) {
        gpixelrules::ovalRuns(ShapeBox(c.x, c.y, c.w, c.h), outline, c.width, c.height, sink);
    });
}

// The four quarter arcs make up the outline, the four quarter wedges the
// fill, a full turn is the oval, and a quarter wedge stays in its quarter
// (and the centre).
TEST(ArcRule, QuartersMakeUpTheOvalAndStayInTheirQuarter) {
    for (int w : {0, 1, 2, 7, 30, 31}) {
        for (int h : {0, 3, 10, 25, 40}) {
            Case c{-3, 2, double(w), double(h), 40, 40};
            for (bool wedge : {false, true}) {
                Pixels oval = ovalPixels(c, !wedge), quarters;
                for (int start = 0; start < 360; start += 90) {
                    Pixels quarter = arcPixels(c, ArcRange(start, 90), wedge);
                    for (auto p : quarter) {
                        double dx = 2 * (p.first - c.x) - w, dy = h - 2 * (p.second - c.y);
                        bool centre = std::abs(dx) <= 1 && std::abs(dy) <= 1;
                        bool right = start == 0 || start == 270, top = start < 180;
                        EXPECT_TRUE((centre && wedge) ||
                                    ((right ? dx >= 0 : dx <= 0) && (top ? dy >= 0 : dy <= 0)))
                            << describe(c) << " start " << start << ": " << p.first << ","
                            << p.second;
                    }
                    quarters.insert(quarter.begin(), quarter.end());
                }
                EXPECT_EQ(quarters, oval) << describe(c) << (wedge ? " wedges" : " arcs");
                EXPECT_EQ(arcPixels(c, ArcRange(30, 360), wedge), oval) << describe(c);
            }
        }
    }
}

// Whether the direction (right, up) from an oval's centre, on the oval
// stretched to a circle, lies in the range that the layer's start and sweep
// give (counter-clockwise degrees from 3 o'clock). The range is the
// surface's: whole degrees from 12 o'clock, clockwise, from Round(90 -
// start) over Round(-sweep) degrees (backwards when negative), halves
// rounded up, both ends included; 360 degrees or more is the whole turn. A
// direction in integers can lie on a whole degree only at a multiple of 45,
// so those are placed exactly and all others by their arc tangent. The
// centre itself, where every direction starts, lies in every range.
bool inArcRange(double start, double sweep, int64_t right, int64_t up) {
    auto from = (long long)std::floor(90 - start + 0.5),
         extent = (long long)std::floor(0.5 - sweep);
    if (std::llabs(extent) >= 360 || (right == 0 && up == 0)) return true;
    // Clockwise from 12 o'clock: a row for each sign of right, a column for
    // each sign of up.
    const int kEighths[3][3] = {{225, 270, 315}, {180, 0, 0}, {135, 90, 45}};
    long double clockwise;
    if (right == 0 || up == 0 || std::llabs(right) == std::llabs(up)) {
        clockwise = kEighths[(right > 0) - (right < 0) + 1][(up > 0) - (up < 0) + 1];
    } else {
        clockwise = std::atan2((long double)right, (long double)up) * 180 / M_PIl;
    }
    long double past = std::fmod(extent >= 0 ? clockwise - from : from - clockwise, 360.0L);
    if (past < 0) past += 360;
    return past <= std::llabs(extent);
}

// Arcs and wedges of ranges that start and end anywhere, run backwards,
// wrap past 0 or are empty, against the model: an arc is the outline's
// pixels in range, a wedge the fill's pixels in range and the one to four
// pixels at the centre.
TEST(ArcRule, ArcsAndWedgesOfAnyRangeMatchTheModel) {
    struct Range {
        double start, sweep;
    };
    const Range ranges[] = {
        {30, 45},   {0, 90},    {350, 20},   {-45, 90},   {90, -135},     {10, 400},
        {45, 0},    {135, 90},  {1000, -60}, {200, -0.4}, {45.5, 44.4},   {100.5, 30},
        {30, 44.5}, {30, 44.6}, {0, -359.5}, {20, 359.5}, {-90.5, 180.5},
    };
    std::vector<Case> boxes;
    for (int w : {0, 1, 2, 3, 4, 5, 8, 11, 16, 21, 30}) {
        for (int h : {0, 1, 2, 3, 4, 5, 8, 11, 16, 21, 30}) {
            boxes.push_back({1, 1, double(w), double(h), w + 3, h + 3});
        }
    }
    // Wide, flat and tall ones, some clipped by the surface.
    boxes.insert(boxes.end(), {{-50, 3, 120, 6, 60, 12},
                               {5, -40, 7, 90, 15, 40},
                               {0, 0, 61, 2, 62, 3},
                               {2, 2, 200, 31, 205, 35},
                               {-1, -3, 1, 40, 4, 45}});
    for (const Case& c : boxes) {
        auto w = int64_t(c.w), h = int64_t(c.h);
        auto fill = [&](int64_t u, int64_t v) { return inOval(w, h, u, v); };
        for (const Range& r : ranges) {
            auto inRange = [&](int64_t u, int64_t v) {
                return inArcRange(r.start, r.sweep, (2 * u - w) * (h + 1), (h - 2 * v) * (w + 1));
            };
            auto atCentre = [&](int64_t u, int64_t v) {
                return std::llabs(2 * u - w) <= 1 && std::llabs(2 * v - h) <= 1;
            };
            std::ostringstream what;
            what << describe(c) << ", start " << r.start << " sweep " << r.sweep;
            expectAsModelled(
                arcPixels(c, ArcRange(r.start, r.sweep), false),
                modelOf(c,
                        [&](int64_t u, int64_t v) { return onEdge(fill, u, v) && inRange(u, v); }),
                "drawArc " + what.str());
            expectAsModelled(arcPixels(c, ArcRange(r.start, r.sweep), true),
                             modelOf(c,
                                     [&](int64_t u, int64_t v) {
                                         return fill(u, v) && (inRange(u, v) || atCentre(u, v));
                                     }),
                             "fillArc " + what.str());
        }
    }
}

// ---- Rectangles ---------------------------------------------------------------

// Every small box near each corner of a 6 x 5 surface, framed and filled.
TEST(RectRule, BoxesNearEveryCornerCoverExactlyTheirPixels) {
    const int width = 6, height = 5;
    for (int x = -5; x <= 10; ++x) {
        for (int y = -5; y <= 9; ++y) {
            for (int w = 0; w <= 8; ++w) {
                for (int h = 0; h <= 8; ++h) {
                    Case c{double(x), double(y), double(w), double(h), width, height};
                    auto fill = [&](int64_t u, int64_t v) { return inBox(w, h, u, v); };
                    for (bool outline : {false, true}) {
                        Pixels got = pixelsOf(c, [&](const gpixelrules::RunSink& sink) {
                            gpixelrules::rectRuns(ShapeBox(x, y, w, h), outline, width, height,
                                                  sink);
                        });
                        Pixels want =
                            outline ? modelOf(c, [&](int64_t u,
                                                     int64_t v) { return onEdge(fill, u, v); })
                                    : modelOf(c, fill);
                        ASSERT_EQ(got, want) << (outline ? "drawRect " : "fillRect ") << describe(c)
                                             << ":" << describe(got);
                    }
                }
            }
        }
    }
}

// ---- Lines and polygons with far points ----------------------------------------

TEST(Clipping, SegmentsKeepTheirDirectionWhenCutToTheSquare) {
    using gpixelrules::PointD;
    const double e = 1 << 22;
    struct Row {
        PointD a, b;
        bool kept;
        PointD clippedA, clippedB;
    } rows[] = {
        {{0, 0}, {1e8, 5e7}, true, {0, 0}, {e, e / 2}},
        {{-1e300, -1e300}, {1e300, 1e300}, true, {-e, -e}, {e, e}},
        {{-1e300, 150}, {INFINITY, 150}, true, {-e, 150}, {e, 150}},
        {{3, -1e9}, {3, 1e9}, true, {3, -e}, {3, e}},
        {{1e8, 0}, {2e8, 5}, false, {}, {}},
        {{-0.5, 3}, {4.5, 3}, true, {-0.5, 3}, {4.5, 3}},
        {{-8e6, 8e6}, {1, 2}, true, {-8e6, 8e6}, {1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.a.x << "," << row.a.y << " to " << row.b.x << "," << row.b.y);
        PointD a = row.a, b = row.b;
        bool kept = gpixelrules::clipSegment(a, b);
        EXPECT_EQ(kept, row.kept) << row.a.x << "," << row.a.y << " to " << row.b.x << ","
                                  << row.b.y;
        if (!kept || !row.kept) continue;
        EXPECT_TRUE(a.x == row.clippedA.x && a.y == row.clippedA.y && b.x == row.clippedB.x &&
                    b.y == row.clippedB.y)
            << row.a.x << "," << row.a.y << " to " << row.b.x << "," << row.b.y << " gave " << a.x
            << "," << a.y << " to " << b.x << "," << b.y;
    }
}

TEST(Clipping, PolygonsAreCutToTheSquareOnlyWhenTheyReachBeyondIt) {
    using gpixelrules::PointD;
    const double e = 1 << 22;
    auto text = [](const std::vector<PointD>& points) {
        std::ostringstream out;
        for (PointD p : points) out << " (" << p.x << "," << p.y << ")";
        return out.str();
    };
    std::vector<PointD> triangle = gpixelrules::clipPolygon({{0, 0}, {1e9, 0}, {0, 1e9}});
    EXPECT_EQ(text(triangle), text({{0, e}, {0, 0}, {e, 0}, {e, e}}));
    EXPECT_EQ(text(gpixelrules::clipPolygon({{1e9, 0}, {2e9, 0}, {1e9, 5}})), "");
    std::vector<PointD> small = {{-0.5, 2.5}, {8e6, 0}, {3, -8e6}};
    EXPECT_EQ(text(gpixelrules::clipPolygon(small)), text(small));
}

TEST(Rounding, HalvesGoUpAndHugeValuesStayExact) {
    struct Row {
        double x, rounded;
    } rows[] = {{-2.5, -2},   {-0.5, 0},    {0.5, 1},       {2.49, 2},
                {-1e7, -1e7}, {1e15, 1e15}, {1e300, 1e300}, {-INFINITY, -1e307}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_EQ(gpixelrules::roundToPixel(row.x), row.rounded) << row.x;
    }
    EXPECT_EQ(gpixelrules::roundToPixel(std::nan("")), 0);
    EXPECT_EQ(gpixelrules::Round(-1e7), -(1 << 23));
}

}  // namespace
