/*
 * gplatform-mac.cpp - the graphics platform layer on Qt 6: the one window,
 * its drawing buffer, the lock round every drawing step, the flush that
 * shows the buffer, the shapes, and the events: the queue, the mouse
 * handler and the interval timer.
 *
 * How the layer's platform services are given here:
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | the platform window      | a top-level QWidget, content exactly the window size,    |
 * |                          | fixed size, content's top-left corner at (0, 60) of the  |
 * |                          | screen, no title until setWindowTitle; a close request   |
 * |                          | from the window system quits as the console's does       |
 * | offscreen buffer         | a QImage of the content size, RGB32, erased to white     |
 * | what the window shows    | a second QImage: the flush copies the buffer into it and |
 * |                          | runs the painter on it; the paint event only copies it   |
 * |                          | to the screen (and GWINDOW_SNAPSHOT writes it as PNG)    |
 * | osLock                   | a re-entrant mutex                                       |
 * | current surface          | per thread: the buffer's QPainter, or during the flush   |
 * |                          | the QPainter on what the window shows                    |
 * | flush timer              | a MainThreadTimer armed by repaint from any thread; any  |
 * |                          | number of requests before it fires give one flush        |
 * | pen, shapes              | one-pixel pen, no antialiasing, pixels replaced; Qt's    |
 * |                          | lines, rectangles and polygons; ovals, arcs and wedges   |
 * |                          | rasterised here, symmetric, in boxes of w + 1 by h + 1   |
 * | arc angles               | surface start Round(90 - start), extent Round(-sweep),   |
 * |                          | measured on the oval stretched to a circle               |
 * | polygon regions          | QPolygon, filled with the even-odd rule                  |
 * | 16-bit colour channels   | 257 x c, which the buffer stores as the 8-bit value c    |
 * | pauseSema                | a sleep that no signal shortens                          |
 * | showing the window       | on the main thread; the console moves below the window   |
 * | title                    | UTF-8                                                    |
 * | screen size, resolution  | the primary QScreen (72 dots per inch without one)       |
 * | font families, numbers   | gfontdb: a fixed table of families on font files of      |
 * |                          | scripts/setup, else a machine family of exactly the name |
 * | fonts, text metrics      | QRawFont, unhinted; a point is a pixel; whole-pixel      |
 * |                          | ascent, descent (rounded up) and leading                 |
 * | text bytes, drawing      | UTF-8 (U+FFFD for invalid bytes), glyph runs in the pen  |
 * |                          | colour blended over the pixels beneath (source-or)       |
 * | graphics importers       | QImageReader, format from the contents; one shared       |
 * |                          | decode per unchanged file (gimagecache)                  |
 * | pictures                 | QImage (RGB32, or premultiplied ARGB blended over)       |
 * | mouse handler            | an event filter on the window's content, with mouse      |
 * |                          | tracking on: press (a double click's second press too),  |
 * |                          | release, move without and with a button; positions in    |
 * |                          | the content, whole pixels; a release or drag outside the |
 * |                          | content gives nothing; events posted on the main thread  |
 * | eventQueueLock           | a std::mutex, made at load time                          |
 * | eventQueueSema           | a semaphore of count 0 or 1 (mutex and condition         |
 * |                          | variable), made at load time                             |
 * | interval timer           | console mode: a kernel timer (timerfd) watched by the    |
 * |                          | main thread's event loop, started and stopped there in   |
 * |                          | the order called; no display or NOCONSOLE: a thread of   |
 * |                          | its own; no tick after a stop returns                    |
 * | event time stamps        | the monotonic clock, in milliseconds (gevents)           |
 *
 * Without a console (NOCONSOLE, or no display) there is no window and no
 * event loop: the layer makes an offscreen QGuiApplication on the calling
 * (main) thread, the buffer works as always, and a repaint runs the flush at
 * once on the calling thread.
 *
 * Entry checks: "initGraphics has not been called" before the first window,
 * "Graphics window has been closed" for id 0; once the application is
 * terminating they end the process with status 0.
 */
#include <sys/timerfd.h>
#include <unistd.h>

#include <QBuffer>
#include <QCloseEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "error.h"
#include "gevents.h"
#include "gwindow.h"
#include "mainthread.h"
#include "mainwrapper.h"
#include "private/geventspriv.h"
#include "private/gfontdb.h"
#include "private/gimagecache.h"
#include "private/gplatform.h"
#include "private/gwindowpriv.h"
#include "queue.h"
#include "stack.h"
#include "strlib.h"

namespace {

// Pixel coordinates are kept within a range that the raster engine's fixed
// point arithmetic holds; beyond it a shape is clipped there.
const int kMaxCoordinate = 1 << 23;
// The largest buffer side accepted.
const int kMaxWindowSide = 16384;
const QColor kWhite(255, 255, 255);

bool initialized = false;
bool windowed = false;  // a real window on the console's event loop
double windowWidth = 0.0;
double windowHeight = 0.0;
double xResolution = 0.0;
double yResolution = 0.0;

std::recursive_timed_mutex osLock;
QImage* buffer = nullptr;  // what the program draws
QPainter* bufferPainter = nullptr;
QImage* shownImage = nullptr;  // what the window shows: the buffer, then the painter
QWidget* gWindow = nullptr;    // main thread only
MainThreadTimer* flushTimer = nullptr;
std::atomic<bool> flushRequested{false};
bool flushing = false;  // under osLock
thread_local QPainter* currentSurface = nullptr;

// Read and written by the painter on the main thread as well.
std::atomic<int> penColor{0};
double cx = 0.0;
double cy = 0.0;
GPainter* painter = nullptr;

std::mutex titleLock;
std::string windowTitle = "Graphics Window";

std::atomic<bool> snapshotWritten{false};

int Round(double x) {
    if (std::isnan(x)) return 0;
    double r = std::floor(x + 0.5);
    return int(std::max<double>(-kMaxCoordinate, std::min<double>(kMaxCoordinate, r)));
}

// A size truncated toward zero, 0 when it is not a usable side.
int windowSide(double size) {
    if (!(size >= 1) || size > kMaxWindowSide) return 0;
    return int(size);
}

void initCheck(int id) {
    if (!initialized) error("initGraphics has not been called");
    if (id == 0) error("Graphics window has been closed");
    if (gAppTerminating) _exit(0);
}

// Sleeps the whole time, also when a signal interrupts the sleep.
void sleepMilliseconds(long milliseconds) {
    timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// The colour of penColor's three channels, through the surface's 16-bit
// form, 257 x c.
QColor penQColor() {
    auto channel = [](int shift) { return quint16((penColor >> shift & 0xFF) * 257); };
    return QColor::fromRgba64(channel(16), channel(8), channel(0));
}

// beginDrawing and endDrawing: for ids 0 and above the scope holds osLock
// and draws into the buffer; for negative ids the caller holds the lock and
// has chosen the surface. The lock is left also when an error leaves the
// scope.
class DrawingScope {
public:
    explicit DrawingScope(int id, bool always = false) : locked(always || id >= 0) {
        if (!locked) return;
        osLock.lock();
        currentSurface = bufferPainter;
    }
    ~DrawingScope() {
        if (locked) osLock.unlock();
    }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

    // The surface to draw on, null when there is none.
    QPainter* surface() const { return currentSurface != nullptr ? currentSurface : bufferPainter; }

private:
    bool locked;
};

// The pen for outlines and the brush for fills, both in the pen colour.
void outlinePen(QPainter& p) {
    p.setPen(QPen(penQColor(), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
}

void fillBrush(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(penQColor());
}

void startPainter(QPainter& p, QImage* image) {
    p.begin(image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
}

// The box of a shape of width w and height h at (x, y): columns x to x + w
// and rows y to y + h, both inclusive; empty for a negative w or h.
struct ShapeBox {
    int x, y, w, h;
    ShapeBox(double x, double y, double width, double height)
        : x(Round(x)), y(Round(y)), w(Round(width)), h(Round(height)) {}
    bool empty() const { return w < 0 || h < 0; }
    QRect outline() const { return QRect(x, y, w, h); }       // traced by a 1-pixel pen
    QRect area() const { return QRect(x, y, w + 1, h + 1); }  // filled
};

// A shape drawn on the current surface under the drawing protocol.
template <typename Draw>
void drawShape(int id, Draw draw) {
    DrawingScope scope(id);
    QPainter* p = scope.surface();
    if (p != nullptr) draw(*p);
}

// Ovals, arcs and wedges are rasterised here rather than by Qt, so that
// they are exactly symmetric, fill and outline agree, and a full wedge is the
// oval. The oval of a box runs through the centres of the box's outermost
// pixels; every row of the box holds at least its middle pixel or two.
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

// A shape in the box of a rectangle, oval or arc, drawn under the drawing
// protocol; nothing for an empty box.
template <typename Draw>
void drawInBox(int id, double x, double y, double width, double height, Draw draw) {
    ShapeBox box(x, y, width, height);
    if (box.empty()) return;
    drawShape(id, [&](QPainter& p) { draw(p, box); });
}

// The arc's range of angles, counter-clockwise from 3 o'clock, from the
// layer's degrees through the surface's whole degrees (0 at 12 o'clock,
// clockwise): surface start Round(90 - start), extent Round(-sweep).
class ArcRange {
public:
    ArcRange(double start, double sweep) {
        int surfaceStart = Round(90 - start) % 360;
        int surfaceExtent = Round(-sweep);
        full = std::abs(surfaceExtent) >= 360;
        int from = 90 - surfaceStart - std::max(0, surfaceExtent);
        first = ((from % 360) + 360) % 360;
        length = std::abs(surfaceExtent);
    }
    bool contains(double degrees) const {
        if (full) return true;
        double offset = degrees - first;
        if (offset < 0) offset += 360.0;
        return offset <= length + 1e-9;
    }

private:
    bool full;
    int first, length;
};

// The surface's pixels, which every surface (the buffer, what the window
// shows) has, since both are images.
QImage& surfaceImage(QPainter& p) { return *static_cast<QImage*>(p.device()); }

void fillRun(QImage& image, int row, int first, int last, QRgb color) {
    first = std::max(first, 0);
    last = std::min(last, image.width() - 1);
    if (first > last) return;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    std::fill(line + first, line + last + 1, color);
}

// The pixels of runs for which keep(x, y) holds.
template <typename Keep>
void fillRunWhere(QImage& image, int row, int first, int last, QRgb color, Keep keep) {
    first = std::max(first, 0);
    last = std::min(last, image.width() - 1);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int x = first; x <= last; ++x) {
        if (keep(x, row)) line[x] = color;
    }
}

void drawOvalOn(QPainter& p, const ShapeBox& box, bool outline) {
    QImage& image = surfaceImage(p);
    QRgb color = penQColor().rgb();
    OvalRaster(box).runs(outline, image.height(), [&](int row, int first, int last) {
        fillRun(image, row, first, last, color);
    });
}

void drawArcOn(QPainter& p, const ShapeBox& box, const ArcRange& range, bool wedge) {
    QImage& image = surfaceImage(p);
    QRgb color = penQColor().rgb();
    OvalRaster oval(box);
    auto inRange = [&](int x, int y) {
        return range.contains(oval.angleOf(x, y)) || (wedge && oval.isCentre(x, y));
    };
    oval.runs(!wedge, image.height(), [&](int row, int first, int last) {
        fillRunWhere(image, row, first, last, color, inRange);
    });
}

QPolygon surfacePolygon(const Vector<GPoint>& points, double dx, double dy) {
    QPolygon polygon;
    polygon.reserve(points.size());
    for (int i = 0; i < points.size(); ++i) {
        const GPoint& p = points.get(i);
        polygon << QPoint(Round(p.getX() + dx), Round(p.getY() + dy));
    }
    return polygon;
}

// Composing what the window shows: the buffer copied unchanged, then the
// painter drawing on the copy through a window with id -1. A painter that
// fails is reported once and removed.
void reportPainterFailure(const std::string& message) {
    std::string line = "Error: " + message + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    delete painter;
    painter = nullptr;
}

void runPainter(QPainter& onScreen) {
    QPainter* saved = currentSurface;
    currentSurface = &onScreen;
    try {
        GWindow window(-1);
        painter->repaint(window);
    } catch (ErrorException& ex) {
        reportPainterFailure(ex.getMessage());
    } catch (std::exception& ex) {
        reportPainterFailure(ex.what());
    }
    currentSurface = saved;
}

void composeScreen() {
    std::memcpy(shownImage->bits(), buffer->constBits(), size_t(buffer->sizeInBytes()));
    if (painter == nullptr) return;
    QPainter onScreen;
    startPainter(onScreen, shownImage);
    runPainter(onScreen);
}

// The window's content: it only copies what the window shows.
class GraphicsContent : public QWidget {
public:
    GraphicsContent(int width, int height) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(width, height);
        setGeometry(0, 60, width, height);
        setWindowTitle(" ");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, *shownImage);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        TerminateApp();
    }
};

// CopyBitsOnscreen: on the main thread, or at once without a window.
void CopyBitsOnscreen() {
    flushRequested = false;
    {
        std::lock_guard<std::recursive_timed_mutex> hold(osLock);
        flushing = true;
        composeScreen();
        flushing = false;
    }
    if (gWindow != nullptr) gWindow->update();
}

void ShowWindows() {
    gWindow = new GraphicsContent(int(windowWidth), int(windowHeight));
    installMouseHandler(gWindow);
    gWindow->show();
    double y = (Round(getScreenHeight()) - 48) - windowHeight - 20.0 - 250.0;
    CocoaConsoleResize(0, int(y), int(windowWidth), 250);
}

void UpdateTitle() {
    std::lock_guard<std::mutex> hold(titleLock);
    if (gWindow != nullptr) gWindow->setWindowTitle(QString::fromStdString(windowTitle));
}

// Qt's note that XDG_RUNTIME_DIR is unset says nothing to a program that
// runs in the terminal; every other message passes on.
QtMessageHandler previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) return;
    if (previousHandler != nullptr) previousHandler(type, context, message);
}

// Plain mode has no application: an offscreen one gives fonts and images
// without a display.
void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    previousHandler = qInstallMessageHandler(quietHandler);
    static int argc = 3;
    static char name[] = "supportlib", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    new QGuiApplication(argc, argv);
}

// The console's screen; none in the terminal, where the application that
// the layer makes for fonts and images has only a stand-in screen.
QScreen* primaryScreen() {
    return gConsoleView != nullptr ? QGuiApplication::primaryScreen() : nullptr;
}

double queryResolution(bool horizontal) {
    QScreen* s = primaryScreen();
    if (s == nullptr) return 72.0;
    return horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
}

void createWindow() {
    int w = windowSide(windowWidth), h = windowSide(windowHeight);
    auto* image = w > 0 && h > 0 ? new QImage(w, h, QImage::Format_RGB32) : nullptr;
    if (image == nullptr || image->isNull()) {
        delete image;
        error("initGraphics: Can't create buffer for window");
    }
    image->fill(kWhite);
    buffer = image;
    shownImage = new QImage(*buffer);
    shownImage->detach();
    bufferPainter = new QPainter;
    startPainter(*bufferPainter, buffer);
    if (!windowed) return;
    flushTimer = new MainThreadTimer(CopyBitsOnscreen);
    runOnMainThread(ShowWindows);
    sleepMilliseconds(100);
}

void initTextState();

void initGraphicsState() {
    cx = cy = 0.0;
    penColor = 0;
    initTextState();
}

// Qt's image codecs keep process-wide state that is made at first use and
// destroyed at exit in the reverse order; made by one PNG encoding before the
// snapshot's exit handler is registered, it outlives the handler, also when
// the program has read images of its own (without this the snapshot of such
// a program crashes at exit).
void prepareSnapshotWriter() {
    QBuffer scratch;
    scratch.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_RGB32).save(&scratch, "PNG");
}

void writeSnapshotFile(const char* path) {
    std::unique_lock<std::recursive_timed_mutex> hold(osLock, std::chrono::seconds(2));
    if (hold.owns_lock()) composeScreen();
    shownImage->save(QString::fromLocal8Bit(path), "PNG");
}

PixelCopy copyPixels(const QImage* image) {
    PixelCopy copy;
    if (image == nullptr) return copy;
    std::lock_guard<std::recursive_timed_mutex> hold(osLock);
    copy.width = image->width();
    copy.height = image->height();
    copy.rgb.reserve(size_t(copy.width) * size_t(copy.height));
    for (int y = 0; y < copy.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image->constScanLine(y));
        for (int x = 0; x < copy.width; ++x) copy.rgb.push_back(line[x] & 0xFFFFFF);
    }
    return copy;
}

}  // namespace

PixelCopy copyBufferPixels() { return copyPixels(buffer); }

PixelCopy copyShownPixels() { return copyPixels(shownImage); }

void writeGraphicsSnapshot() {
    const char* path = std::getenv("GWINDOW_SNAPSHOT");
    if (path == nullptr || *path == '\0' || shownImage == nullptr) return;
    if (snapshotWritten.exchange(true)) return;
    writeSnapshotFile(path);
}

int GPlatform::createGWindow(double width, double height) {
    if (initialized) return 1;
    windowWidth = width;
    windowHeight = height;
    windowed = gConsoleView != nullptr;
    if (!windowed) ensureApplication();
    xResolution = queryResolution(true);
    yResolution = queryResolution(false);
    createWindow();
    initialized = true;
    initGraphicsState();
    prepareSnapshotWriter();
    std::atexit(writeGraphicsSnapshot);
    return 1;
}

void GPlatform::closeGWindow(int) {}

void GPlatform::setVisible(int, bool) {}

bool GPlatform::isVisible(int) { return true; }

double GPlatform::getWindowWidth(int id) {
    initCheck(id);
    return windowWidth;
}

double GPlatform::getWindowHeight(int id) {
    initCheck(id);
    return windowHeight;
}

void GPlatform::setWindowTitle(int, std::string title) {
    {
        std::lock_guard<std::mutex> hold(titleLock);
        windowTitle = title;
    }
    runOnMainThread(UpdateTitle);
}

std::string GPlatform::getWindowTitle(int) {
    std::lock_guard<std::mutex> hold(titleLock);
    return windowTitle;
}

// Without a window the flush runs at once, except when a painter asks for a
// repaint from inside the flush: that one would never end.
void GPlatform::repaint(int) {
    if (!initialized) return;
    if (!windowed) {
        std::lock_guard<std::recursive_timed_mutex> hold(osLock);
        if (!flushing) CopyBitsOnscreen();
    } else if (!flushRequested.exchange(true)) {
        flushTimer->start(0);
    }
}

void GPlatform::clear(int id) {
    initCheck(id);
    DrawingScope scope(id, true);
    scope.surface()->fillRect(buffer->rect(), kWhite);
}

void GPlatform::pause(double milliseconds) {
    initCheck(1);
    if (milliseconds < 0) error("Cannot call pause() with a negative value");
    repaint(1);
    if (milliseconds >= 1) sleepMilliseconds(long(std::min(milliseconds, double(INT_MAX))));
}

void GPlatform::setPainter(GPainter* newPainter) {
    std::lock_guard<std::recursive_timed_mutex> hold(osLock);
    delete painter;
    painter = newPainter;
}

void GPlatform::drawLine(int id, double x0, double y0, double x1, double y1) {
    QPoint from(Round(x0), Round(y0)), to(Round(x1), Round(y1));
    drawShape(id, [&](QPainter& p) {
        outlinePen(p);
        p.drawLine(from, to);
    });
}

void GPlatform::drawRect(int id, double x, double y, double width, double height) {
    drawInBox(id, x, y, width, height, [](QPainter& p, const ShapeBox& box) {
        outlinePen(p);
        p.drawRect(box.outline());
    });
}

void GPlatform::fillRect(int id, double x, double y, double width, double height) {
    drawInBox(id, x, y, width, height,
              [](QPainter& p, const ShapeBox& box) { p.fillRect(box.area(), penQColor()); });
}

void GPlatform::drawOval(int id, double x, double y, double width, double height) {
    drawInBox(id, x, y, width, height,
              [](QPainter& p, const ShapeBox& box) { drawOvalOn(p, box, true); });
}

void GPlatform::fillOval(int id, double x, double y, double width, double height) {
    drawInBox(id, x, y, width, height,
              [](QPainter& p, const ShapeBox& box) { drawOvalOn(p, box, false); });
}

void GPlatform::drawArc(int id, double x, double y, double width, double height, double start,
                        double sweep) {
    ArcRange range(start, sweep);
    drawInBox(id, x, y, width, height,
              [&](QPainter& p, const ShapeBox& box) { drawArcOn(p, box, range, false); });
}

void GPlatform::fillArc(int id, double x, double y, double width, double height, double start,
                        double sweep) {
    ArcRange range(start, sweep);
    drawInBox(id, x, y, width, height,
              [&](QPainter& p, const ShapeBox& box) { drawArcOn(p, box, range, true); });
}

void GPlatform::drawPolygon(int id, const Vector<GPoint>& points, double dx, double dy) {
    if (points.size() <= 1) return;
    QPolygon polygon = surfacePolygon(points, dx, dy);
    drawShape(id, [&](QPainter& p) {
        outlinePen(p);
        p.drawPolygon(polygon);
    });
}

void GPlatform::fillPolygon(int id, const Vector<GPoint>& points, double dx, double dy) {
    if (points.size() <= 1) return;
    QPolygon polygon = surfacePolygon(points, dx, dy);
    drawShape(id, [&](QPainter& p) {
        fillBrush(p);
        p.drawPolygon(polygon, Qt::OddEvenFill);
    });
}

void GPlatform::setColor(int id, int rgb) {
    initCheck(id);
    penColor = rgb;
}

int GPlatform::getColor(int id) {
    initCheck(id);
    return penColor;
}

double getCurrentX() {
    initCheck(1);
    return cx;
}

double getCurrentY() {
    initCheck(1);
    return cy;
}

void exitGraphics() {
    repaint();
    TerminateApp();
}

double getScreenWidth() {
    QScreen* s = primaryScreen();
    return s != nullptr ? s->geometry().width() : 0.0;
}

double getScreenHeight() {
    QScreen* s = primaryScreen();
    return s != nullptr ? s->geometry().height() : 0.0;
}

double getScreenResolution() { return initialized ? xResolution : queryResolution(true); }

double getYResolution() { return initialized ? yResolution : queryResolution(false); }

void setWindowSize(double width, double height) {
    if (initialized) return;
    windowWidth = width;
    windowHeight = height;
}

int convertKeyCode(int code) {
    static const struct {
        int virtualKey, result;
    } keys[] = {{0x35, 256}, {0x33, 257}, {0x30, 258}, {0x24, 259}, {0x47, 260}, {0x4C, 261},
                {0x7E, 262}, {0x7D, 263}, {0x7B, 264}, {0x7C, 265}, {0x72, 266}, {0x73, 267},
                {0x74, 268}, {0x79, 269}, {0x75, 270}, {0x77, 271}, {0x7A, 272}, {0x78, 273},
                {0x63, 274}, {0x76, 275}, {0x60, 276}, {0x61, 277}, {0x62, 278}, {0x64, 279},
                {0x65, 280}, {0x6D, 281}, {0x67, 282}, {0x6F, 283}, {0x69, 284}, {0x6B, 285},
                {0x71, 286}};
    if ((unsigned(code) & 0xFFFF00FFu) != 0x6B730000u) return 0;
    int virtualKey = code >> 8 & 0xFF;
    for (const auto& key : keys) {
        if (key.virtualKey == virtualKey) return key.result;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Fonts and text
//
// Font numbers and fonts come from gfontdb (see private/gfontdb.h): its
// table resolves the families named here to font files of scripts/setup,
// and any other name to a machine family of exactly that name. A point is a
// pixel, whatever the screen's resolution; metrics are whole pixels. Text is
// UTF-8 (invalid sequences become U+FFFD), drawn in the pen colour over the
// pixels beneath, antialiased, with no background box.
// ---------------------------------------------------------------------------

namespace {

std::string textFont;  // the family as accepted, never with a '-'
int textStyle = 0;     // bit 0 bold, bit 1 italic
int pointSize = 0;
Stack<GState> stateStack;

void initTextState() {
    textFont = "Default";
    textStyle = 0;
    pointSize = 10;
}

// The family aliases of font strings, tried in this order.
const struct {
    const char* name;
    const char* family;
} kFamilyAliases[] = {
    {"System", "Arial"},           {"Serif", "Times New Roman"}, {"SansSerif", "Helvetica Neue"},
    {"Monospaced", "Courier New"}, {"Dialog", "Arial"},          {"DialogInput", "Arial"}};

const char* const kStyleNames[] = {"Plain", "Bold", "Italic", "BoldItalic"};

std::string aliasedFamily(const std::string& family) {
    for (const auto& alias : kFamilyAliases) {
        if (equalsIgnoreCase(family, alias.name)) return alias.family;
    }
    return family;
}

// The three fields of one font string: family, style, size.
struct FontFields {
    std::string family = "*", style = "*", size = "*";
};

FontFields splitFontString(const std::string& font) {
    FontFields fields;
    size_t first = font.find('-');
    fields.family = font.substr(0, first);
    if (first == std::string::npos) return fields;
    std::string rest = font.substr(first + 1);
    size_t second = rest.find('-');
    if (second != std::string::npos) {
        fields.style = rest.substr(0, second);
        fields.size = rest.substr(second + 1);
    } else if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        fields.style = "Plain";
        fields.size = rest;
    } else {
        fields.style = rest;
    }
    return fields;
}

void parseFont(const std::string& font, std::string& family, int& style, int& size) {
    FontFields fields = splitFontString(font);
    fields.family = aliasedFamily(fields.family);
    if (fields.family != "*") family = fields.family;
    if (fields.style != "*") {
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            if (equalsIgnoreCase(fields.style, kStyleNames[i])) found = i;
        }
        if (found < 0) error("Illegal style: " + fields.style);
        style = found;
    }
    if (fields.size != "*") size = stringToInteger(fields.size);
}

int getFontNumber(std::string name) {
    if (equalsIgnoreCase(name, "Default")) name = "Geneva";
    if (equalsIgnoreCase(name, "Chicago") || equalsIgnoreCase(name, "System")) return 0;
    int number = gfontdb::familyNumber(name);
    return number == 0 ? -1 : number;
}

// prepareToDrawText: the current font, invalid at a size no font has.
QRawFont selectedFont() {
    int number = getFontNumber(textFont);
    if (number == -1) error("Internal error: illegal font");
    return gfontdb::font(number, textStyle, pointSize);
}

QString utf8Text(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Drawing that blends over the pixels beneath (glyph edges, pictures with
// alpha) instead of replacing them as the shapes do.
class BlendingOver {
public:
    explicit BlendingOver(QPainter& p) : p(p), mode(p.compositionMode()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ~BlendingOver() { p.setCompositionMode(mode); }
    BlendingOver(const BlendingOver&) = delete;
    BlendingOver& operator=(const BlendingOver&) = delete;

private:
    QPainter& p;
    QPainter::CompositionMode mode;
};

// The metrics of the current font, under the drawing lock whatever the id.
gfontdb::Metrics fontMetrics(int id) {
    initCheck(id);
    DrawingScope scope(id, true);
    return gfontdb::metrics(selectedFont());
}

// One entry of a ';' list: the current font changed as it says, or nothing
// when its family is unknown.
bool acceptFontEntry(const std::string& entry) {
    size_t start = entry.find_first_not_of(" \t\n\v\f\r");
    std::string family = textFont;
    int style = textStyle, size = pointSize;
    parseFont(start == std::string::npos ? "" : entry.substr(start), family, style, size);
    if (getFontNumber(family) == -1) return false;
    textFont = family;
    textStyle = style;
    pointSize = size;
    return true;
}

}  // namespace

void GPlatform::setFont(int id, std::string font) {
    initCheck(id);
    if (font.find('-') == std::string::npos) {
        if (getFontNumber(font) != -1) textFont = font;
        return;
    }
    std::string list = font + ";";
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(';', start);
        if (acceptFontEntry(list.substr(start, end - start))) return;
        start = end + 1;
    }
    error("Unknown font " + list);
}

std::string GPlatform::getFont(int id) {
    initCheck(id);
    std::string style;
    if (textStyle & 1) style += "Bold";
    if (textStyle & 2) style += "Italic";
    if (!style.empty()) style = "-" + style;
    return textFont + style + "-" + integerToString(pointSize);
}

double GPlatform::getFontAscent(int id) { return fontMetrics(id).ascent; }

double GPlatform::getFontDescent(int id) { return fontMetrics(id).descent; }

double GPlatform::getFontHeight(int id) {
    gfontdb::Metrics metrics = fontMetrics(id);
    return metrics.ascent + metrics.descent + metrics.leading;
}

double GPlatform::getStringWidth(int id, std::string text) {
    initCheck(1);
    DrawingScope scope(id);
    return gfontdb::textWidth(selectedFont(), utf8Text(text));
}

void GPlatform::drawString(int id, std::string text, double x, double y) {
    DrawingScope scope(id);
    QPoint origin(Round(x), Round(y));
    QRawFont font = selectedFont();
    QPainter* p = scope.surface();
    if (p == nullptr || !font.isValid() || text.empty()) return;
    p->setPen(penQColor());
    BlendingOver blend(*p);
    p->drawGlyphRun(QPointF(0, 0), gfontdb::layOut(font, utf8Text(text), origin));
}

void GPlatform::saveGraphicsState(int id) {
    initCheck(id);
    GState state;
    state.color = penColor;
    state.font = textFont;
    stateStack.push(state);
}

void GPlatform::restoreGraphicsState(int id) {
    initCheck(id);
    GState state = stateStack.pop();
    setColor(id, state.color);
    setFont(id, state.font);
}

int getStyle() {
    initCheck(1);
    return textStyle;
}

void setStyle(int style) {
    initCheck(1);
    textStyle = style;
}

int getPointSize() {
    initCheck(1);
    return pointSize;
}

void setPointSize(int size) {
    initCheck(1);
    pointSize = size;
}

double textStringWidth(int id, std::string text) { return GPlatform().getStringWidth(id, text); }

// ---------------------------------------------------------------------------
// Images and pictures
//
// Files are decoded whole by Qt's image readers, the format recognised from
// the contents (see the README for the formats). Every openImage appends an
// entry to pics; entries of an unchanged file share one decode (gimagecache),
// so a program that draws one sprite every frame costs a QImage handle per
// call and decodes once. Pictures with alpha are drawn over the pixels
// beneath; the others replace them.
// ---------------------------------------------------------------------------

namespace {

// Appended to by the program's thread and by a painter on the main thread.
std::mutex picsLock;
Vector<QImage> pics;

std::optional<gimagecache::ImageFile> findImageFile(const std::string& name) {
    std::optional<gimagecache::ImageFile> file = gimagecache::find("./" + name);
    return file ? file : gimagecache::find("images/" + name);
}

int openImageFile(const std::string& name) {
    std::optional<gimagecache::ImageFile> file = findImageFile(name);
    if (!file) error("Cannot find image named " + name);
    QImage picture;
    gimagecache::Outcome outcome = gimagecache::load(*file, picture);
    if (outcome == gimagecache::Outcome::NoReader) error("Invalid image format for " + name);
    if (outcome == gimagecache::Outcome::DecodeFailed) error("Could not open image for " + name);
    std::lock_guard<std::mutex> hold(picsLock);
    pics.add(picture);
    return pics.size() - 1;
}

QImage pictureAt(int index) {
    std::lock_guard<std::mutex> hold(picsLock);
    return pics[index];
}

// getPictHandle: the picture from the folder "Pictures", decoded for one call.
QImage namedPicture(const std::string& name) {
    std::optional<gimagecache::ImageFile> file = gimagecache::find("Pictures/" + name);
    if (!file) {
        error("Cannot find picture named " + name +
              ".  Make sure that it exists and is in the Pictures folder.");
    }
    QImage picture;
    gimagecache::Outcome outcome = gimagecache::decode(*file, picture);
    if (outcome == gimagecache::Outcome::NoReader) error("Invalid picture format: " + name);
    if (outcome == gimagecache::Outcome::DecodeFailed) error("Could not open picture: " + name);
    return picture;
}

void drawPicture(const DrawingScope& scope, const QImage& picture, QPoint topLeft) {
    QPainter* p = scope.surface();
    if (p == nullptr) return;
    BlendingOver blend(*p);
    p->drawImage(topLeft, picture);
}

}  // namespace

int GPlatform::openImage(std::string name) { return openImageFile(name); }

int GPlatform::getImageWidth(int index) { return pictureAt(index).width(); }

int GPlatform::getImageHeight(int index) { return pictureAt(index).height(); }

void GPlatform::drawImage(int id, std::string name, double x, double y) {
    DrawingScope scope(id);
    QPoint topLeft(Round(x), Round(y));
    QImage picture = pictureAt(openImageFile(name));
    drawPicture(scope, picture, topLeft);
}

void GPlatform::drawImage(int, std::string, double, double, double, double) {
    error("Not yet implemented");
}

void GPlatform::closeImage(int) {}

int openImage(std::string name) { return openImageFile(name); }

int getImageWidth(int index) { return pictureAt(index).width(); }

int getImageHeight(int index) { return pictureAt(index).height(); }

void closeImage(int) {}

double getPictureWidth(std::string name) { return namedPicture(name).width(); }

double getPictureHeight(std::string name) { return namedPicture(name).height(); }

void drawNamedPicture(int id, std::string name) {
    QImage picture = namedPicture(name);
    DrawingScope scope(id);
    drawPicture(scope, picture, QPoint(int(cx), int(cy)));
}

// ---------------------------------------------------------------------------
// Events: the queue, the mouse handler and the interval timer
// ---------------------------------------------------------------------------
//
// The queue is guarded by eventQueueLock; a reader that finds it empty sets
// waitingForQueue under the lock and then waits on eventQueueSema outside it,
// and postEvent signals the semaphore when it finds the flag set, so no
// wake-up is lost. All of it is built during static initialisation, so
// posting and reading work before the first window.
//
// The interval timer's state (timerGeneration, timerCount, timerRunning) is
// guarded by timerLock. Every start and stop takes a new generation, and a
// tick is posted only while its generation is current, in the same holding
// of timerLock: no tick arrives after a stop or a restart returns. The
// ticks come from the main thread when the caller is another thread and an
// application exists (console mode: start and stop reach the timer through
// runOnMainThread, in the order called), otherwise from a thread of the
// timer's own (plain mode, no display). Either way the ticks are due at
// call + k * period, counted from the start call, however late the timer
// is armed. The main thread's timer is a kernel timer (timerfd) watched by
// the event loop: it keeps to that schedule to the nanosecond where the
// loop's own timers round to the millisecond, and it counts expirations,
// so a busy loop loses no tick.

namespace {

// A semaphore whose count is 0 or 1: a signal that finds it at 1 is lost.
class BinarySemaphore {
public:
    void signal() {
        {
            std::lock_guard<std::mutex> hold(lock);
            available = true;
        }
        ready.notify_one();
    }
    void wait() {
        std::unique_lock<std::mutex> hold(lock);
        ready.wait(hold, [this] { return available; });
        available = false;
    }

private:
    std::mutex lock;
    std::condition_variable ready;
    bool available = false;
};

Queue<GEvent> eventQueue;
std::mutex eventQueueLock;
BinarySemaphore eventQueueSema;
bool waitingForQueue = false;
// The last mouse event the handler produced, for click recognition; main thread only.
GMouseEvent lastMouseEvent;

using Milliseconds = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

std::mutex timerLock;
std::condition_variable timerWake;  // wakes the timer's own thread at a stop
unsigned timerGeneration = 0;
int timerCount = -1;
bool timerRunning = false;

// Where the running timer's ticks come from; touched under timerControlLock,
// which makes each start and stop one step.
enum class TimerHost { none, mainThread, ownThread };
std::mutex timerControlLock;
TimerHost timerHost = TimerHost::none;

// The main thread's timer: a kernel timer whose expirations wake the event
// loop through intervalTimer, and the generation it ticks for; main thread only.
QSocketNotifier* intervalTimer = nullptr;
unsigned armedGeneration = 0;

// The timer's own thread; joined when the program ends, before the queue goes.
struct TimerThread {
    std::thread thread;
    ~TimerThread() {
        {
            std::lock_guard<std::mutex> hold(timerLock);
            ++timerGeneration;
        }
        timerWake.notify_all();
        if (thread.joinable()) thread.join();
    }
} timerThread;

bool isClick(GMouseEvent& e) {
    if (!lastMouseEvent) return false;
    if (lastMouseEvent.getEventType() != MOUSE_PRESSED) return false;
    if (e.getEventType() != MOUSE_RELEASED) return false;
    if (std::fabs(e.getX() - lastMouseEvent.getX()) >= 2) return false;
    if (std::fabs(e.getY() - lastMouseEvent.getY()) >= 2) return false;
    return e.getEventTime() - lastMouseEvent.getEventTime() < 500;
}

// Waits, with the lock held by hold, until the queue holds an event.
void waitUntilQueued(std::unique_lock<std::mutex>& hold) {
    while (eventQueue.isEmpty()) {
        waitingForQueue = true;
        hold.unlock();
        eventQueueSema.wait();
        hold.lock();
        waitingForQueue = false;
    }
}

// The blocking read of one class: events of other classes are dropped.
template <typename View>
void waitForEventOf(EventClassType eventClass, View& e) {
    while (true) {
        GEvent next;
        waitForEvent(next);
        if (next.getEventClass() == eventClass) {
            e = View(next);
            return;
        }
    }
}

// The non-blocking read of one class: drops events of other classes until one
// of the class is found or the queue is empty.
template <typename View>
bool getNextEventOf(EventClassType eventClass, View& e) {
    std::unique_lock<std::mutex> hold(eventQueueLock);
    while (!eventQueue.isEmpty()) {
        GEvent next = eventQueue.dequeue();
        if (next.getEventClass() == eventClass) {
            hold.unlock();
            e = View(next);
            return true;
        }
    }
    return false;
}

// The period of startIntervalTimer in whole milliseconds.
Milliseconds timerPeriod(double milliseconds) {
    if (std::isnan(milliseconds) || milliseconds < 0) error("startIntervalTimer: Illegal interval");
    double whole = std::min(std::round(milliseconds), 2147483647.0);
    if (milliseconds > 0 && whole < 1) whole = 1;
    return Milliseconds(long(whole));
}

// One tick of the timer started as `generation`, with timerLock held: posted
// only while that timer is current, and counted. Returns whether the timer
// goes on.
bool tickWhileLocked(unsigned generation) {
    if (generation != timerGeneration) return false;
    postEvent(GTimerEvent(TIMER_TICKED));
    if (timerCount > 0) --timerCount;
    if (timerCount != 0) return true;
    ++timerGeneration;
    timerRunning = false;
    return false;
}

// The action of the main thread's timer.
bool TimerTicked(unsigned generation) {
    std::lock_guard<std::mutex> hold(timerLock);
    return tickWhileLocked(generation);
}

// The kernel timer behind the main thread's timer, made once; -1 when the
// system refuses one.
int intervalTimerFd() {
    static int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    return fd;
}

timespec toTimespec(std::chrono::nanoseconds span) {
    timespec spec{};
    spec.tv_sec = time_t(span.count() / 1000000000);
    spec.tv_nsec = long(span.count() % 1000000000);
    return spec;
}

void disarmMainThreadTimer() {
    itimerspec never{};
    timerfd_settime(intervalTimerFd(), 0, &never, nullptr);
}

// One tick for every expiration since the last, while the timer goes on.
void intervalTimerExpired() {
    std::uint64_t expirations = 0;
    if (read(intervalTimerFd(), &expirations, sizeof expirations) != sizeof expirations) return;
    for (std::uint64_t i = 0; i < expirations; ++i) {
        if (!TimerTicked(armedGeneration)) {
            disarmMainThreadTimer();
            return;
        }
    }
}

// Arms the kernel timer to expire at firstDue (on the steady clock, which is
// the kernel's monotonic clock) and then every period, never again when
// period is 0. A firstDue already past expires at once, with the expirations
// it missed.
void armMainThreadTimer(unsigned generation, TimePoint firstDue, Milliseconds period) {
    if (intervalTimer == nullptr) {
        intervalTimer = new QSocketNotifier(intervalTimerFd(), QSocketNotifier::Read);
        QObject::connect(intervalTimer, &QSocketNotifier::activated, intervalTimerExpired);
    }
    armedGeneration = generation;
    itimerspec when{};
    when.it_value = toTimespec(firstDue.time_since_epoch());
    when.it_interval = toTimespec(period);
    timerfd_settime(intervalTimerFd(), TFD_TIMER_ABSTIME, &when, nullptr);
}

// The timer's own thread: a tick at firstDue and every period after it,
// until its generation is no longer current.
void runTimerThread(unsigned generation, TimePoint firstDue, Milliseconds period) {
    TimePoint next = firstDue;
    std::unique_lock<std::mutex> hold(timerLock);
    auto stopped = [generation] { return generation != timerGeneration; };
    while (!timerWake.wait_until(hold, next, stopped) && tickWhileLocked(generation)) {
        next += period;
    }
}

// True when the main thread runs an event loop that the caller is not on and
// the kernel gives the main thread's timer.
bool mainThreadTimerServes() {
    return QCoreApplication::instance() != nullptr && !isMainThread() && intervalTimerFd() >= 0;
}

// Ends whatever ticks the timer, with timerControlLock held.
void stopTimerHost() {
    {
        std::lock_guard<std::mutex> hold(timerLock);
        ++timerGeneration;
        timerRunning = false;
    }
    if (timerHost == TimerHost::mainThread) runOnMainThread(disarmMainThreadTimer);
    if (timerHost == TimerHost::ownThread) {
        timerWake.notify_all();
        timerThread.thread.join();
    }
    timerHost = TimerHost::none;
}

// The platform's mouse notifications for the window's content, handed to
// MouseEventHandler; the events go on to the window as before.
class MouseForwarder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        int kind = mouseKind(event);
        if (kind < 0) return false;
        auto* content = static_cast<QWidget*>(watched);
        QPointF at = static_cast<QMouseEvent*>(event)->position();
        QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
        MouseEventHandler(kind, pixel.x(), pixel.y(), content->rect().contains(pixel));
        return false;
    }

private:
    // The mouse event type of a notification, -1 for other notifications.
    // The second press of a double click comes as a double click of its own.
    static int mouseKind(QEvent* event) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return MOUSE_PRESSED;
            case QEvent::MouseButtonRelease:
                return MOUSE_RELEASED;
            case QEvent::MouseMove:
                return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton ? MOUSE_MOVED
                                                                                   : MOUSE_DRAGGED;
            default:
                return -1;
        }
    }
};

}  // namespace

void installMouseHandler(QWidget* content) {
    content->setMouseTracking(true);
    content->installEventFilter(new MouseForwarder(content));
}

void postEvent(GEvent e) {
    bool wake;
    {
        std::lock_guard<std::mutex> hold(eventQueueLock);
        eventQueue.enqueue(std::move(e));
        wake = waitingForQueue;
    }
    if (wake) eventQueueSema.signal();
}

void waitForEvent(GEvent& e) {
    repaint();
    std::unique_lock<std::mutex> hold(eventQueueLock);
    waitUntilQueued(hold);
    GEvent next = eventQueue.dequeue();
    hold.unlock();
    e = next;
}

void waitForEvent(GMouseEvent& e) { waitForEventOf(MOUSE_EVENT, e); }

void waitForEvent(GKeyEvent& e) { waitForEventOf(KEY_EVENT, e); }

void waitForEvent(GActionEvent& e) { waitForEventOf(ACTION_EVENT, e); }

void waitForEvent(GWindowEvent& e) { waitForEventOf(WINDOW_EVENT, e); }

void waitForClick() {
    GMouseEvent e;
    waitForClick(e);
}

void waitForClick(GMouseEvent& e) {
    do {
        waitForEvent(e);
    } while (e.getEventType() != MOUSE_CLICKED);
}

bool getNextEvent(GEvent& e) {
    std::unique_lock<std::mutex> hold(eventQueueLock);
    if (eventQueue.isEmpty()) return false;
    GEvent next = eventQueue.dequeue();
    hold.unlock();
    e = next;
    return true;
}

bool getNextEvent(GMouseEvent& e) { return getNextEventOf(MOUSE_EVENT, e); }

bool getNextEvent(GKeyEvent& e) { return getNextEventOf(KEY_EVENT, e); }

bool getNextEvent(GActionEvent& e) { return getNextEventOf(ACTION_EVENT, e); }

bool getNextEvent(GWindowEvent& e) { return getNextEventOf(WINDOW_EVENT, e); }

void startIntervalTimer(double milliseconds) { startIntervalTimer(milliseconds, -1); }

void startIntervalTimer(double milliseconds, int count) {
    // The schedule counts from the call, whenever the timer is armed.
    TimePoint called = std::chrono::steady_clock::now();
    Milliseconds period = timerPeriod(milliseconds);
    TimePoint firstDue = called + period;
    std::lock_guard<std::mutex> control(timerControlLock);
    stopTimerHost();
    unsigned generation;
    {
        std::lock_guard<std::mutex> hold(timerLock);
        timerCount = period.count() == 0 ? 0 : count;
        generation = ++timerGeneration;
        timerRunning = true;
    }
    if (mainThreadTimerServes()) {
        timerHost = TimerHost::mainThread;
        runOnMainThread(
            [generation, firstDue, period] { armMainThreadTimer(generation, firstDue, period); });
    } else {
        timerHost = TimerHost::ownThread;
        timerThread.thread = std::thread(runTimerThread, generation, firstDue, period);
    }
}

void stopIntervalTimer() {
    std::lock_guard<std::mutex> control(timerControlLock);
    stopTimerHost();
}

bool intervalTimerRuns() {
    std::lock_guard<std::mutex> hold(timerLock);
    return timerRunning;
}

void MouseEventHandler(int kind, double x, double y, bool insideContent) {
    bool known = kind == MOUSE_PRESSED || kind == MOUSE_RELEASED || kind == MOUSE_MOVED ||
                 kind == MOUSE_DRAGGED;
    if (!insideContent || !known) return;
    GWindow* window = currentWindow;
    GMouseEvent e(MouseEventType(kind), window, x, y);
    postEvent(e);
    if (isClick(e)) postEvent(GMouseEvent(MOUSE_CLICKED, window, x, y));
    lastMouseEvent = e;
}
