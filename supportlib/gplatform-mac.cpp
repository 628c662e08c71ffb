/*
 * gplatform-mac.cpp - the graphics platform layer on Qt 6: the one window,
 * its drawing buffer, the lock round every drawing step, the flush that
 * shows the buffer, and the shapes.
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
#include <unistd.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "error.h"
#include "gwindow.h"
#include "mainthread.h"
#include "mainwrapper.h"
#include "private/gplatform.h"
#include "private/gwindowpriv.h"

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

// The screen, null before an application exists or without one.
QScreen* primaryScreen() {
    return QCoreApplication::instance() != nullptr ? QGuiApplication::primaryScreen() : nullptr;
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

void initGraphicsState() {
    cx = cy = 0.0;
    penColor = 0;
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
    ShapeBox box(x, y, width, height);
    if (box.empty()) return;
    drawShape(id, [&](QPainter& p) {
        outlinePen(p);
        p.drawRect(box.outline());
    });
}

void GPlatform::fillRect(int id, double x, double y, double width, double height) {
    ShapeBox box(x, y, width, height);
    if (box.empty()) return;
    drawShape(id, [&](QPainter& p) { p.fillRect(box.area(), penQColor()); });
}

void GPlatform::drawOval(int id, double x, double y, double width, double height) {
    ShapeBox box(x, y, width, height);
    if (box.empty()) return;
    drawShape(id, [&](QPainter& p) { drawOvalOn(p, box, true); });
}

void GPlatform::fillOval(int id, double x, double y, double width, double height) {
    ShapeBox box(x, y, width, height);
    if (box.empty()) return;
    drawShape(id, [&](QPainter& p) { drawOvalOn(p, box, false); });
}

void GPlatform::drawArc(int id, double x, double y, double width, double height, double start,
                        double sweep) {
    ShapeBox box(x, y, width, height);
    ArcRange range(start, sweep);
    if (box.empty()) return;
    drawShape(id, [&](QPainter& p) { drawArcOn(p, box, range, false); });
}

void GPlatform::fillArc(int id, double x, double y, double width, double height, double start,
                        double sweep) {
    ShapeBox box(x, y, width, height);
    ArcRange range(start, sweep);
    if (box.empty()) return;
    drawShape(id, [&](QPainter& p) { drawArcOn(p, box, range, true); });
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
