/*
 * gplatform-mac.cpp - the graphics platform on Qt 6: the one window, its
 * drawing buffer and the frames made of it, the flush that shows them, the
 * snapshot, pause and the screen. The platform's other sources, one concern
 * each, are listed on the conventions page (docs/conventions.md, "The
 * graphics platform's sources").
 *
 * Pictures of the content size (QImage, RGB32, erased to white) in four
 * roles: the buffer is what the program draws into; on a repaint request,
 * when the buffer changed since the last frame (or a painter needs a frame
 * to draw on afresh), offerFrame hands it over as the latest frame; the
 * flush (CopyBitsOnscreen, on the main thread, armed by a MainThreadTimer:
 * any number of requests before it fires give one flush) swaps the latest
 * frame in as what the window shows and runs the painter over it with a pen
 * of its own. The paint event puts that picture on the screen, and
 * GWINDOW_SNAPSHOT writes it as PNG. Every picture shown is therefore the
 * buffer as at one repaint request, whole: the flush never reads the
 * buffer.
 *
 * The hand-over is a swap of pointers: the buffer itself becomes the latest
 * frame, and the picture given back in exchange becomes the buffer, which
 * takes the handed frame's pixels at the next drawing step, unless that
 * step is a clear, which draws them all afresh. The handed frame stays as
 * it is meanwhile: without a painter nothing draws on a frame once handed
 * over. With a painter, which draws over what the window shows, the buffer
 * is copied into the fourth picture, the spare frame, and that is handed
 * over. The copies are made under osLock, by the thread that draws; the
 * hand-over and the flush's swap take frames.lock for a swap of pointers.
 * Without a painter the flush takes no other lock, so it never waits for
 * the program's drawing, nor the drawing for the flush.
 *
 * The window is a top-level QWidget exactly the content's size, its top-left
 * corner at (0, 60) of the primary screen, shown on the main thread, with
 * the console where windowplacement.h says; its maker waits for the first
 * paint (at most a second). A close request quits as the console's does;
 * the title shows at most 4,096 characters. The screen's size and
 * resolution are the primary screen's (72 dots per inch without one).
 * pause sleeps through pauseProgram (scriptclock.cpp).
 *
 * Without a console (NOCONSOLE, or no display) there is no window and no
 * event loop: an offscreen QGuiApplication serves fonts and images, and a
 * repaint runs the flush at once on the calling thread.
 *
 * Entry checks: "initGraphics has not been called" before the first window,
 * "Graphics window has been closed" for id 0; once the program is ending
 * they end the process with status 0.
 *
 * Shared state, one object per owner, each field with its lock
 * (SUPPORTLIB_GUARDED_BY):
 *
 * | Object        | Holds                                  | Guarded by          |
 * |---------------|----------------------------------------|---------------------|
 * | setup         | whether there is a window, its size,   | written once, then  |
 * |               | the screen's resolution                | the atomic          |
 * |               |                                        | initialized set     |
 * | drawing       | the buffer, its QPainter, the spare    | osLock              |
 * |               | frame, what the buffer has yet to take |                     |
 * | frames        | the latest frame, what the window      | frames.lock         |
 * |               | shows, whether a flush is asked for    |                     |
 * | painting()    | the painter, whether it runs           | osLock              |
 * | firstPaint()  | the first paint, which the window's    | its lock (done: the |
 * |               | maker waits for                        | main thread's)      |
 * | windowTitle() | the title                              | titleLock           |
 *
 * The thread that makes the window also writes flushTimer before it sets
 * setup.initialized, which other threads read first (the event script's
 * contentContains). The pixels of what the window shows change only on the
 * thread that shows it: by the painter, under osLock; other threads read
 * them with both locks held. paintSurface is per thread; gWindow is the
 * main thread's.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "error.h"
#include "gwindow.h"
#include "mainthread.h"
#include "private/errorpriv.h"
#include "private/gdrawingscopepriv.h"
#include "private/geventspriv.h"
#include "private/gpixelrulespriv.h"
#include "private/gplatform.h"
#include "private/hostpriv.h"
#include "private/scriptclockpriv.h"
#include "qtmessages.h"
#include "records.h"
#include "windowfocus.h"
#include "windowplacement.h"

namespace gplatform {
RecursiveTimedMutex osLock;
}  // namespace gplatform

using gpixelrules::Round;
using gplatform::DrawingLock;
using gplatform::osLock;

namespace {

// The height of the console's frame beside the graphics window.
const int kConsoleFrameHeight = 250;
// The largest buffer side accepted.
const int kMaxWindowSide = 16384;
const QColor kWhite(255, 255, 255);

// The window as the first createGWindow makes it (setWindowSize may give
// the size before). The thread that makes the window writes the fields
// before it sets the atomic initialized, which other threads read first;
// nothing changes them after.
struct WindowSetup {
    std::atomic<bool> initialized{false};
    bool windowed = false;  // a real window on the console's event loop
    double width = 0.0;
    double height = 0.0;
    double xResolution = 0.0;
    double yResolution = 0.0;
};
WindowSetup setup;

// What the program draws, under osLock.
struct ProgramDrawing {
    QImage* buffer SUPPORTLIB_GUARDED_BY(osLock) SUPPORTLIB_PT_GUARDED_BY(osLock) = nullptr;
    QPainter* bufferPainter SUPPORTLIB_PT_GUARDED_BY(osLock) = nullptr;
    // Drawn into, or the painter changed, since the last frame.
    bool changed SUPPORTLIB_GUARDED_BY(osLock) = false;
    // The frame last handed over whole, whose pixels the buffer has yet to
    // take; null when the buffer has its own.
    const QImage* source SUPPORTLIB_GUARDED_BY(osLock) = nullptr;
    // Where a repaint request copies the buffer for a painter to draw over.
    QImage* spare SUPPORTLIB_GUARDED_BY(osLock) SUPPORTLIB_PT_GUARDED_BY(osLock) = nullptr;
};
ProgramDrawing drawing;

// The frames on their way to the screen. The lock is held only to swap two
// pointers and set flags.
struct FrameHandOver {
    Mutex lock SUPPORTLIB_LEAF_LOCK;
    // The buffer as at the latest repaint request.
    QImage* latest SUPPORTLIB_GUARDED_BY(lock) SUPPORTLIB_PT_GUARDED_BY(lock) = nullptr;
    bool waiting SUPPORTLIB_GUARDED_BY(lock) = false;         // latest is not yet on show
    bool flushRequested SUPPORTLIB_GUARDED_BY(lock) = false;  // the flush timer is armed
    // What the window shows: a frame, then the painter (see above for its
    // pixels).
    QImage* shown SUPPORTLIB_GUARDED_BY(lock) = nullptr;
};
FrameHandOver frames;

QWidget* gWindow = nullptr;  // main thread only
MainThreadTimer* flushTimer = nullptr;
// The QPainter on what the window shows while this thread runs the painter.
thread_local QPainter* paintSurface = nullptr;

// The program's painter and its runs in the flush, under osLock. Made at
// first use, so that a window made before main() starts keeps its painter.
struct Painting {
    std::function<void()> painter SUPPORTLIB_GUARDED_BY(osLock);  // empty without one
    // Whether there is one, for the flush, which looks before it takes osLock.
    std::atomic<bool> set{false};
    bool running SUPPORTLIB_GUARDED_BY(osLock) = false;  // the painter runs in a flush
};

Painting& painting() {
    static auto* made = new Painting;
    return *made;
}

void setPainterTo(std::function<void()> newPainter) SUPPORTLIB_REQUIRES(osLock) {
    Painting& p = painting();
    p.painter = std::move(newPainter);
    p.set = bool(p.painter);
}

// The window's first paint, which the window's maker waits for (at most
// kLongestWaitForWindow). Made at first use, as the painter.
struct FirstPaint {
    bool done = false;  // main thread only
    Mutex lock SUPPORTLIB_LEAF_LOCK;
    std::condition_variable seen;
    bool exposed SUPPORTLIB_GUARDED_BY(lock) = false;
};

FirstPaint& firstPaint() {
    static auto* made = new FirstPaint;
    return *made;
}
const auto kLongestWaitForWindow = std::chrono::seconds(1);

Mutex titleLock SUPPORTLIB_LEAF_LOCK;
// The title, under titleLock; made at first use, so that a window made
// before main() starts keeps the title it is given.
std::string& windowTitle() SUPPORTLIB_REQUIRES(titleLock) {
    static auto* title = new std::string("Graphics Window");
    return *title;
}

std::atomic<bool> snapshotWritten{false};

// A size truncated toward zero, 0 when it is not a usable side.
int windowSide(double size) {
    if (!(size >= 1) || size > kMaxWindowSide) return 0;
    return int(size);
}

void startPainter(QPainter& p, QImage* image) {
    p.begin(image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
}

// Composing what the window shows: the buffer copied unchanged, then the
// painter drawing on the copy through a window with id -1. A painter that
// fails is reported once and removed.
void reportPainterFailure(const std::string& message) SUPPORTLIB_REQUIRES(osLock) {
    host().writeRedLine(message);
    setPainterTo(nullptr);
}

void runPainter(QPainter& onScreen) SUPPORTLIB_REQUIRES(osLock) {
    gplatform::PaintPen ownPen;
    QPainter* saved = paintSurface;
    paintSurface = &onScreen;
    try {
        std::function<void()> paint = painting().painter;  // the painter may set another
        paint();
    } catch (ErrorException& ex) {
        reportPainterFailure(ex.getMessage());
    } catch (std::exception& ex) {
        reportPainterFailure(ex.what());
    } catch (...) {
        reportPainterFailure(escapedExceptionMessage());
    }
    paintSurface = saved;
}

// Whether a frame waits to be shown.
bool frameIsWaiting() SUPPORTLIB_EXCLUDES(frames.lock) {
    MutexLock hold(frames.lock);
    return frames.waiting;
}

void copyPicture(QImage& to, const QImage& from) {
    std::memcpy(to.bits(), from.constBits(), size_t(from.sizeInBytes()));
}

// The buffer takes the pixels of the frame it was handed over as, before a
// step draws on it (through DrawingScope::surface) or it is read. Call with
// osLock held.
void fillBufferFromSource() SUPPORTLIB_REQUIRES(osLock) {
    if (drawing.source == nullptr) return;
    copyPicture(*drawing.buffer, *drawing.source);
    drawing.source = nullptr;
}

// A repaint request: the buffer as it is now becomes the latest frame, when
// it changed since the last frame or a painter needs a frame to draw on
// afresh; handed over itself, or as a copy in the spare frame with a
// painter (see above). True when the flush timer must be armed for it.
// Call with osLock held.
bool offerFrame() SUPPORTLIB_REQUIRES(osLock) SUPPORTLIB_EXCLUDES(frames.lock) {
    if (drawing.changed) fillBufferFromSource();  // a step that changed it and drew nothing
    bool copied = bool(painting().painter);
    bool fresh = drawing.changed || (copied && !frameIsWaiting());
    if (fresh && copied) copyPicture(*drawing.spare, *drawing.buffer);
    if (fresh && !copied) drawing.bufferPainter->end();
    QImage*& handed = copied ? drawing.spare : drawing.buffer;
    MutexLock hold(frames.lock);
    if (fresh) {
        std::swap(handed, frames.latest);
        frames.waiting = true;
        drawing.changed = false;
    }
    if (fresh && !copied) drawing.source = frames.latest;
    bool armFlush = frames.waiting && !frames.flushRequested;
    frames.flushRequested = frames.flushRequested || armFlush;
    hold.unlock();
    if (fresh && !copied) startPainter(*drawing.bufferPainter, drawing.buffer);
    return armFlush;
}

// The latest frame goes on show, by a swap. True when a new picture shows.
// Call on the thread that shows the window.
bool takeLatestFrame() SUPPORTLIB_EXCLUDES(frames.lock) {
    MutexLock hold(frames.lock);
    frames.flushRequested = false;
    if (!frames.waiting) return false;
    std::swap(frames.latest, frames.shown);
    frames.waiting = false;
    return true;
}

// What the window shows: its pixels are for the thread that shows it (see
// above).
QImage* shownFrame() SUPPORTLIB_EXCLUDES(frames.lock) {
    MutexLock hold(frames.lock);
    return frames.shown;
}

// The painter draws over the frame just taken. Call with osLock held, on
// the thread that shows the window.
void paintOverShown() SUPPORTLIB_REQUIRES(osLock) {
    Painting& p = painting();
    if (!p.painter) return;
    p.running = true;
    QPainter onScreen;
    startPainter(onScreen, shownFrame());
    runPainter(onScreen);
    p.running = false;
}

// The flush's work where it runs on the thread that draws (without a
// window, and for the snapshot): the frame offered and shown at once.
void flushHere() SUPPORTLIB_REQUIRES(osLock) {
    offerFrame();
    if (takeLatestFrame()) paintOverShown();
}

void noteFirstPaint() {
    FirstPaint& first = firstPaint();
    first.done = true;
    {
        MutexLock hold(first.lock);
        first.exposed = true;
    }
    first.seen.notify_all();
}

void waitUntilExposed() {
    FirstPaint& first = firstPaint();
    MutexLock hold(first.lock);
    first.lock.waitUntil(first.seen, std::chrono::steady_clock::now() + kLongestWaitForWindow,
                         [&first] {
                             first.lock.assertHeld();
                             return first.exposed;
                         });
}

// The window's content: it puts what the window shows on the screen, with
// no copy of its own (the flush that changes it runs on this thread too).
class GraphicsContent : public QWidget {
public:
    GraphicsContent(int width, int height) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(width, height);
        setGeometry(QRect(pictureCornerOn(QGuiApplication::primaryScreen()->geometry()),
                          QSize(width, height)));
        setWindowTitle(" ");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *shownFrame());
        if (!firstPaint().done) noteFirstPaint();
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        host().endProgram();
    }
};

// CopyBitsOnscreen: the flush on the main thread. osLock only for the
// painter.
void CopyBitsOnscreen() {
    if (!takeLatestFrame()) return;
    if (painting().set) {
        DrawingLock hold(osLock);
        paintOverShown();
    }
    if (gWindow != nullptr) gWindow->update();
}

void ShowWindows() {
    gWindow = new GraphicsContent(int(setup.width), int(setup.height));
    installInputHandlers(gWindow);
    bringToFrontAsKeyWindow(gWindow);
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QSize console(int(setup.width), kConsoleFrameHeight);
    QRect frame = consoleFrameFor(screen, gWindow->geometry(), console);
    host().placeConsole(frame.x(), frame.y(), frame.width(), frame.height());
}

// The most of a title that the window shows: the window system refuses a
// request as long as a title of many megabytes, and ends the program.
constexpr qsizetype kShownTitleLength = 4096;

void UpdateTitle() {
    MutexLock hold(titleLock);
    if (gWindow == nullptr) return;
    gWindow->setWindowTitle(QString::fromStdString(windowTitle()).left(kShownTitleLength));
}

// Plain mode has no application: an offscreen one gives fonts and images
// without a display.
void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    routeQtMessages();
    static int argc = 3;
    static char name[] = "supportlib", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    new QGuiApplication(argc, argv);
    // Qt's start-up takes the user's locale for the C library; the program
    // keeps computing in the "C" locale.
    std::setlocale(LC_ALL, "C");
}

// The console's screen; none in the terminal, where the application that
// the layer makes for fonts and images has only a stand-in screen.
QScreen* primaryScreen() {
    return host().hasConsole() ? QGuiApplication::primaryScreen() : nullptr;
}

double queryResolution(bool horizontal) {
    QScreen* s = primaryScreen();
    if (s == nullptr) return 72.0;
    return horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
}

void createWindow() {
    DrawingLock hold(osLock);  // taken by no other thread yet: for the analysis
    int w = windowSide(setup.width), h = windowSide(setup.height);
    auto* image = w > 0 && h > 0 ? new QImage(w, h, QImage::Format_RGB32) : nullptr;
    if (image == nullptr || image->isNull()) {
        delete image;
        error("initGraphics: Can't create buffer for window");
    }
    image->fill(kWhite);
    drawing.buffer = image;
    drawing.spare = new QImage(image->copy());
    MutexLock handOver(frames.lock);
    frames.latest = new QImage(image->copy());
    frames.shown = new QImage(image->copy());
    handOver.unlock();
    drawing.bufferPainter = new QPainter;
    startPainter(*drawing.bufferPainter, drawing.buffer);
    if (!setup.windowed) return;
    flushTimer = new MainThreadTimer(CopyBitsOnscreen);
    runOnMainThread(ShowWindows);
    // The main thread (making a window before main() runs) would wait for
    // its own event loop.
    if (!isMainThread()) waitUntilExposed();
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

// The last flush, for the snapshot, run as any other. Without the console
// error() would end the process inside the exit handler, before the
// snapshot is written: the painter's error is caught, reported and the
// painter removed, as in the console. Call with osLock held.
void showFinalFrame() SUPPORTLIB_REQUIRES(osLock) {
    bool plain = !_errorsAreCatchable;
    if (plain) _errorsAreCatchable = true;
    flushHere();
    if (plain) _errorsAreCatchable = false;
}

// Encoded in memory and written with the system's calls, so that every
// failure (a missing folder, a directory, a full disk) is seen. The picture
// is the buffer as at the end, with the painter's drawing: the snapshot runs
// on the thread that shows the window, or on the ending thread without one.
//
// It waits at most two seconds for osLock and then encodes without it, since
// a stopped thread of the program may hold it for good: outside the
// analysis.
bool writeSnapshotFile(const std::string& path) SUPPORTLIB_NO_THREAD_SAFETY_ANALYSIS {
    QByteArray png;
    {
        bool held = osLock.tryLockFor(std::chrono::seconds(2));
        if (held && !painting().running) showFinalFrame();
        QBuffer encoded(&png);
        encoded.open(QIODevice::WriteOnly);
        frames.shown->save(&encoded, "PNG");
        if (held) osLock.unlock();
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0 && writeFully(fd, png.toStdString());
    int error = errno;
    if (fd >= 0 && close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) reportUnwritableRecord("graphics window snapshot", path, std::strerror(error));
    return written;
}

// At the end of the process without a console: a snapshot that cannot be
// written makes a successful end fail.
void writeSnapshotAtExit(int status, void*) {
    writeGraphicsSnapshot();
    int withRecords = exitStatusWithRecords(status);
    if (withRecords == status) return;
    std::fflush(nullptr);
    _exit(withRecords);
}

// The buffer, or what the window shows. Read under both locks, which keep
// the program and the painter from drawing on it meanwhile, and the flush
// from swapping it.
PixelCopy copyPixels(bool shown) {
    PixelCopy copy;
    DrawingLock hold(osLock);
    if (!shown && drawing.buffer != nullptr) fillBufferFromSource();
    MutexLock handOver(frames.lock);
    const QImage* image = shown ? frames.shown : drawing.buffer;
    if (image == nullptr) return copy;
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

// The C library's mutex names the thread that holds it: a plain read, which
// a signal handler may make.
bool drawingLockHeldByThisThread() { return osLock.nativeHandle()->__data.__owner == gettid(); }

namespace gplatform {

void initCheck(int id) {
    if (!setup.initialized) error("initGraphics has not been called");
    if (id == 0) error("Graphics window has been closed");
    if (host().isEnding()) _exit(0);
}

// Negative ids hold the lock through the flush: outside the analysis, which
// takes the scope as holding the lock in every case.
DrawingScope::DrawingScope(int id, bool always) SUPPORTLIB_NO_THREAD_SAFETY_ANALYSIS
    : locked(always || id >= 0) {
    if (!locked) return;
    osLock.lock();
    if (paintSurface == nullptr) drawing.changed = true;
}

DrawingScope::~DrawingScope() SUPPORTLIB_NO_THREAD_SAFETY_ANALYSIS {
    if (locked) osLock.unlock();
}

QPainter* DrawingScope::surface() const {
    if (paintSurface != nullptr) return paintSurface;
    fillBufferFromSource();
    return drawing.bufferPainter;
}

}  // namespace gplatform

PixelCopy copyBufferPixels() { return copyPixels(false); }

// Writes the picture to path where the window's picture is taken: on the
// main thread when a window is on the screen (waiting for it), else on this
// one. False when it could not be written.
bool writePictureFromItsThread(const std::string& path) {
    if (!setup.windowed || isMainThread()) return writeSnapshotFile(path);
    auto written = std::make_shared<std::promise<bool>>();
    std::future<bool> done = written->get_future();
    runOnMainThread([written, path] { written->set_value(writeSnapshotFile(path)); });
    return done.get();
}

void writeWindowPicture(const std::string& path) {
    if (!setup.initialized) {
        reportUnwritableRecord("graphics window snapshot", path, "the program has no window");
        return;
    }
    writePictureFromItsThread(path);
}

bool contentContains(int x, int y) {
    if (!setup.initialized) return true;
    return x >= 0 && y >= 0 && x < int(setup.width) && y < int(setup.height);
}

PixelCopy copyShownPixels() { return copyPixels(true); }

void writeGraphicsSnapshot() {
    std::string path = recordPath("GWINDOW_SNAPSHOT");
    if (path.empty() || shownFrame() == nullptr) return;
    if (snapshotWritten.exchange(true)) return;
    writeSnapshotFile(path);
}

// A file that cannot be written is said once: the end does not try again.
void writeSnapshotAtMainsEnd() {
    std::string path = recordPath("GWINDOW_SNAPSHOT");
    if (path.empty() || !setup.initialized || snapshotWritten) return;
    if (!writePictureFromItsThread(path)) snapshotWritten = true;
}

void endPainterCalls() {
    if (!setup.initialized) return;
    auto end = [] {
        if (setup.windowed) CopyBitsOnscreen();
        DrawingLock hold(osLock);
        setPainterTo(nullptr);
    };
    if (!setup.windowed || isMainThread()) return end();
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    runOnMainThread([ended, end] {
        end();
        ended->set_value();
    });
    done.get();
}

int GPlatform::createGWindow(double width, double height) {
    if (setup.initialized) return 1;
    setup.width = width;
    setup.height = height;
    host().startConsoleAhead();
    setup.windowed = host().hasConsole();
    if (!setup.windowed) ensureApplication();
    setup.xResolution = queryResolution(true);
    setup.yResolution = queryResolution(false);
    createWindow();
    setup.initialized = true;
    gplatform::initGraphicsState();
    prepareSnapshotWriter();
    setRecordsAtExit(writeGraphicsSnapshot);
    on_exit(writeSnapshotAtExit, nullptr);
    return 1;
}

void GPlatform::closeGWindow(int) {}

void GPlatform::setVisible(int, bool) {}

bool GPlatform::isVisible(int) { return true; }

double GPlatform::getWindowWidth(int id) {
    gplatform::initCheck(id);
    return setup.width;
}

double GPlatform::getWindowHeight(int id) {
    gplatform::initCheck(id);
    return setup.height;
}

void GPlatform::setWindowTitle(int, std::string title) {
    {
        MutexLock hold(titleLock);
        windowTitle() = title;
    }
    runOnMainThread(UpdateTitle);
}

std::string GPlatform::getWindowTitle(int) {
    MutexLock hold(titleLock);
    return windowTitle();
}

// The frame is taken here, on the asking thread. Without a window the flush
// runs at once. A painter's request asks for nothing: it would make the
// flush that runs it run it again, for ever.
void GPlatform::repaint(int) {
    if (!setup.initialized || paintSurface != nullptr) return;
    DrawingLock hold(osLock);
    if (setup.windowed) {
        if (offerFrame()) flushTimer->start(0);
    } else if (!painting().running) {
        flushHere();
    }
}

// A clear of the buffer draws every pixel: the buffer need not take those
// of the frame it was handed over as.
void GPlatform::clear(int id) {
    gplatform::initCheck(id);
    gplatform::DrawingScope scope(id, true);
    if (paintSurface == nullptr) drawing.source = nullptr;
    scope.surface()->fillRect(drawing.buffer->rect(), kWhite);
}

// A painter runs inside the flush, on the window's thread: its sleep would
// hold the window still, and in the console for good.
void GPlatform::pause(double milliseconds) {
    gplatform::initCheck(1);
    if (paintSurface != nullptr) error("Cannot call pause() inside a painter");
    if (milliseconds < 0) error("Cannot call pause() with a negative value");
    repaint(1);
    host().programTurnsToWindow();
    if (milliseconds >= 1) pauseProgram(long(std::min(milliseconds, double(INT_MAX))));
}

// The next frame shows without the old painter's drawing.
void GPlatform::setPainter(std::function<void()> newPainter) {
    DrawingLock hold(osLock);
    fillBufferFromSource();  // the painter will draw over the frames handed over
    setPainterTo(std::move(newPainter));
    drawing.changed = true;
}

double getScreenWidth() {
    QScreen* s = primaryScreen();
    return s != nullptr ? s->geometry().width() : 0.0;
}

double getScreenHeight() {
    QScreen* s = primaryScreen();
    return s != nullptr ? s->geometry().height() : 0.0;
}

double getScreenResolution() {
    return setup.initialized ? setup.xResolution : queryResolution(true);
}

double getYResolution() { return setup.initialized ? setup.yResolution : queryResolution(false); }

void setWindowSize(double width, double height) {
    if (setup.initialized) return;
    setup.width = width;
    setup.height = height;
}
