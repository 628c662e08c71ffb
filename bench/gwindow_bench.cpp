// Shapes through GWindow (lock, rounding, colour, the shape) against the same
// shapes drawn with a bare QPainter on a QImage of the window's size, and
// one flush of the 500 x 300 window against a plain copy of its pixels.
// Runs without a display: the window lives in memory.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstring>

#include "gwindow.h"
#include "ratios.h"

int Main() { return 0; }

namespace {

GWindow& window() {
    static GWindow* gw = new GWindow(500, 300);
    return *gw;
}

// The bare counterpart: one painter kept open on an image, as a program
// drawing with Qt itself would.
struct BarePainter {
    QImage image{500, 300, QImage::Format_RGB32};
    QPainter painter;
    BarePainter() {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(0, 0, 255), 1));
    }
};

BarePainter& bare() {
    window();  // makes the application that QPainter's text and pens need
    static BarePainter* b = new BarePainter;
    return *b;
}

template <typename Draw>
void run(benchmark::State& state, Draw draw) {
    int i = 0;
    for (auto _ : state) {
        draw(i);
        i = (i + 1) % 400;
    }
}

void libraryFillRect(benchmark::State& state) {
    window().setColor("blue");
    run(state, [](int i) { window().fillRect(i, 100, 10, 10); });
}
void qtFillRect(benchmark::State& state) {
    run(state, [](int i) { bare().painter.fillRect(QRect(i, 100, 11, 11), QColor(0, 0, 255)); });
}

// 100,000 filled 20 x 20 rectangles over the window, then shown (without a
// display the flush runs at once), against the same on the bare painter.
constexpr int kRectangles = 100000;

void libraryManyRects(benchmark::State& state) {
    window().setColor("blue");
    for (auto _ : state) {
        for (int i = 0; i < kRectangles; ++i) window().fillRect(i % 480, i % 280, 20, 20);
        window().repaint();
    }
}
void qtManyRects(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kRectangles; ++i) {
            bare().painter.fillRect(QRect(i % 480, i % 280, 21, 21), QColor(0, 0, 255));
        }
    }
}

void libraryLine(benchmark::State& state) {
    window().setColor("blue");
    run(state, [](int i) { window().drawLine(i, 0, 400 - i, 299); });
}
void qtLine(benchmark::State& state) {
    run(state, [](int i) { bare().painter.drawLine(i, 0, 400 - i, 299); });
}

// The library's ovals (runs of its own pixel rule) against the raster
// engine's ellipses in the same boxes, filled and outlined.
template <int W, int H>
void libraryOval(benchmark::State& state) {
    window().setColor("blue");
    run(state, [](int i) { window().fillOval(i / 4, 20, W, H); });
}
template <int W, int H>
void qtOval(benchmark::State& state) {
    BarePainter& b = bare();
    b.painter.setBrush(QColor(0, 0, 255));
    b.painter.setPen(Qt::NoPen);
    run(state, [&](int i) { b.painter.drawEllipse(QRect(i / 4, 20, W + 1, H + 1)); });
    b.painter.setPen(QPen(QColor(0, 0, 255), 1));
}

template <int W, int H>
void libraryOvalOutline(benchmark::State& state) {
    window().setColor("blue");
    run(state, [](int i) { window().drawOval(i / 4, 20, W, H); });
}
template <int W, int H>
void qtOvalOutline(benchmark::State& state) {
    BarePainter& b = bare();
    b.painter.setBrush(Qt::NoBrush);
    run(state, [&](int i) { b.painter.drawEllipse(QRect(i / 4, 20, W, H)); });
}

// Two colours by name in turn, as a frame of shapes of two colours sets them.
void librarySetColor(benchmark::State& state) {
    run(state, [](int i) { window().setColor(i % 2 == 0 ? "blue" : "red"); });
}
void qtSetColor(benchmark::State& state) {
    run(state, [](int i) {
        bare().painter.setPen(QColor::fromString(QLatin1String(i % 2 == 0 ? "blue" : "red")));
    });
}

// Without a display the flush runs at once on this thread: one pixel drawn,
// so that the buffer changed, its copy into the frame and the frame's swap
// into what the window shows; no painter.
void libraryFlush(benchmark::State& state) {
    window().setPainter(nullptr);
    for (auto _ : state) {
        window().fillRect(0, 0, 0, 0);
        window().repaint();
    }
}
void plainCopy(benchmark::State& state) {
    QImage from(500, 300, QImage::Format_RGB32), to(500, 300, QImage::Format_RGB32);
    from.fill(Qt::white);
    for (auto _ : state) {
        std::memcpy(to.bits(), from.constBits(), size_t(from.sizeInBytes()));
        benchmark::DoNotOptimize(to.constBits());
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerPair("fillRect 10x10", 1.2, libraryFillRect, qtFillRect);
    registerPair("100,000 fillRect 20x20, shown", 1.2, libraryManyRects, qtManyRects);
    registerPair("drawLine", 1.3, libraryLine, qtLine);
    registerPair("fillOval 40x30", 1.3, libraryOval<40, 30>, qtOval<40, 30>);
    registerPair("drawOval 40x30", 1.3, libraryOvalOutline<40, 30>, qtOvalOutline<40, 30>);
    registerPair("fillOval 200x200", 1.3, libraryOval<200, 200>, qtOval<200, 200>);
    registerPair("drawOval 200x200", 1.3, libraryOvalOutline<200, 200>, qtOvalOutline<200, 200>);
    registerPair("fillOval 4x4", 1.3, libraryOval<4, 4>, qtOval<4, 4>);
    registerPair("setColor by name", 1.3, librarySetColor, qtSetColor);
    registerPair("flush 500x300 (no display)", 2.0, libraryFlush, plainCopy);
    return runPairs(argc, argv, "library / QPainter");
}
