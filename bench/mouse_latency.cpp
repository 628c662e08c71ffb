// The time from a synthetic X pointer motion (XTest) to the program having
// the mouse event: waitForEvent returning on the user program's thread, in
// the graphics window; against, in the same run, a plain Xlib client's own
// window and XNextEvent. Run in its console window by mouse_latency.sh; it
// writes one line to the file named by MOUSE_LATENCY_RESULT:
//     samples <n> ours <median> <p99> xlib <median> <p99>   (milliseconds)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

#include "gevents.h"
#include "gwindow.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kSamples = 2000;
const int kContentTop = 60;  // the window's content starts 60 pixels below the screen's top

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Moves the pointer to (x, y) on the screen at once.
void fakeMotion(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

// The latencies of kSamples motions between columns x and x + 1 of screen
// row y, each awaited by receive() before the next. A motion to where the
// pointer is already reports nothing, so it starts from elsewhere.
std::vector<double> latencies(Display* display, int x, int y,
                              const std::function<void()>& receive) {
    fakeMotion(display, x - 10, y);
    receive();
    std::vector<double> ms;
    for (int i = 0; i < kSamples; ++i) {
        auto start = Clock::now();
        fakeMotion(display, x + i % 2, y);
        receive();
        ms.push_back(millisecondsSince(start));
    }
    return ms;
}

// Waits until motions over the graphics window come back as events.
void awaitTheWindow(Display* display) {
    GMouseEvent e;
    for (int i = 0; !getNextEvent(e); ++i) {
        fakeMotion(display, 100 + i % 2, kContentTop + 100);
        pause(20);
    }
    while (getNextEvent(e)) {
    }
}

std::vector<double> libraryLatencies(Display* display) {
    awaitTheWindow(display);
    return latencies(display, 100, kContentTop + 100, [] {
        GMouseEvent e;
        waitForEvent(e);
    });
}

// A plain X window of its own beside the graphics window, that asks for
// pointer motion events.
std::vector<double> xlibLatencies(Display* display) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 700, kContentTop, 200,
                                        200, 0, 0, 0xFFFFFF);
    XSelectInput(display, window, PointerMotionMask | StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    auto receive = [display, &event] {
        do {
            XNextEvent(display, &event);
        } while (event.type != MotionNotify);
    };
    return latencies(display, 800, kContentTop + 100, receive);
}

}  // namespace

int Main() {
    GWindow gw;
    gw.setWindowTitle("Mouse latency");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    std::vector<double> ours = libraryLatencies(display);
    std::vector<double> xlib = xlibLatencies(display);
    std::ofstream(std::getenv("MOUSE_LATENCY_RESULT"))
        << "samples " << kSamples << " ours " << percentile(ours, 0.5) << " "
        << percentile(ours, 0.99) << " xlib " << percentile(xlib, 0.5) << " "
        << percentile(xlib, 0.99) << "\n";
    XCloseDisplay(display);
    exitGraphics();
    return 0;
}
