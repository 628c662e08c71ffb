// The time from a synthetic X input (XTest) to the program having its event:
// waitForEvent returning on the user program's thread, in the graphics
// window; against, in the same run, a plain Xlib client's own window and
// XNextEvent. Two inputs: a pointer motion (a mouse event) and a key going
// down or up (a key event; the graphics window has the keyboard). Run in its
// console window by input_latency.sh; it writes one line to the file named by
// INPUT_LATENCY_RESULT (milliseconds):
//     samples <n> mouse <median> <p99> <xlib median> <xlib p99> key <...same>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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
const int kPictureX = 100, kPictureY = kContentTop + 100;  // a place on the graphics window
const int kOwnX = 800, kOwnY = kContentTop + 100;          // one on the Xlib client's window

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

// The one input of a sample and its arrival.
struct Input {
    std::function<void(int sample)> send;
    std::function<void()> receive;
};

// The latencies of kSamples inputs, each awaited before the next.
std::vector<double> latencies(const Input& input) {
    std::vector<double> ms;
    for (int i = 0; i < kSamples; ++i) {
        auto start = Clock::now();
        input.send(i);
        input.receive();
        ms.push_back(millisecondsSince(start));
    }
    return ms;
}

// Motions between two neighbouring columns of row y: a motion to where the
// pointer is already reports nothing.
std::function<void(int)> motionsAt(Display* display, int x, int y) {
    return [display, x, y](int sample) { fakeMotion(display, x + sample % 2, y); };
}

// The key a, down at even samples and up at odd ones.
std::function<void(int)> keyStrokes(Display* display) {
    KeyCode a = XKeysymToKeycode(display, XK_a);
    return [display, a](int sample) {
        XTestFakeKeyEvent(display, a, sample % 2 == 0, CurrentTime);
        XFlush(display);
    };
}

void dropQueuedEvents() {
    GEvent e;
    while (getNextEvent(e)) {
    }
}

// Waits until motions over the graphics window come back as events, then
// gives it the keyboard: the top-level window under the pointer.
void awaitTheWindow(Display* display) {
    GMouseEvent e;
    for (int i = 0; !getNextEvent(e); ++i) {
        fakeMotion(display, kPictureX + i % 2, kPictureY);
        pause(20);
    }
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                  &mask);
    XSetInputFocus(display, child, RevertToParent, CurrentTime);
    XSync(display, False);
    pause(100);
    dropQueuedEvents();
}

// A plain X window of its own beside the graphics window, with the keyboard,
// that asks for pointer motion and key events.
Window ownWindow(Display* display) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), kOwnX - 100,
                                        kContentTop, 200, 200, 0, 0, 0xFFFFFF);
    XSelectInput(display, window,
                 PointerMotionMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    return window;
}

// XNextEvent until an event of one of the two types.
std::function<void()> xlibReceive(Display* display, int type, int otherType) {
    return [display, type, otherType] {
        XEvent event;
        do {
            XNextEvent(display, &event);
        } while (event.type != type && event.type != otherType);
    };
}

struct Figures {
    std::vector<double> ours, xlib;
};

void write(std::ofstream& out, const Figures& f) {
    out << percentile(f.ours, 0.5) << " " << percentile(f.ours, 0.99) << " "
        << percentile(f.xlib, 0.5) << " " << percentile(f.xlib, 0.99);
}

}  // namespace

int Main() {
    GWindow gw;
    gw.setWindowTitle("Input latency");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    awaitTheWindow(display);
    Figures mouse, key;
    fakeMotion(display, kPictureX - 10, kPictureY);
    GMouseEvent moved;
    waitForEvent(moved);
    mouse.ours = latencies({motionsAt(display, kPictureX, kPictureY), [] {
                                GMouseEvent e;
                                waitForEvent(e);
                            }});
    // The typed character that follows a press is passed over whenever it
    // comes, so that it never answers the next sample.
    key.ours = latencies({keyStrokes(display), [] {
                              GKeyEvent e;
                              do {
                                  waitForEvent(e);
                              } while (e.getEventType() == KEY_TYPED);
                          }});
    ownWindow(display);
    fakeMotion(display, kOwnX - 10, kOwnY);
    xlibReceive(display, MotionNotify, MotionNotify)();
    mouse.xlib = latencies(
        {motionsAt(display, kOwnX, kOwnY), xlibReceive(display, MotionNotify, MotionNotify)});
    key.xlib = latencies({keyStrokes(display), xlibReceive(display, KeyPress, KeyRelease)});
    {
        std::ofstream out(std::getenv("INPUT_LATENCY_RESULT"));
        out << "samples " << kSamples << " mouse ";
        write(out, mouse);
        out << " key ";
        write(out, key);
        out << "\n";
    }  // written before exitGraphics ends the program where it is called
    XCloseDisplay(display);
    exitGraphics();
    return 0;
}
