// What reaches the X server from a program's 500 x 300 window: starts the
// program (a path and its arguments), finds its window (the viewable
// top-level window of that size whose _NET_WM_PID is the program's), lets
// it run for a second, then for the given seconds counts the frames that
// the server receives (the area that the DAMAGE extension reports drawn on
// the window, in whole windows), grabs the window 25 times at random
// moments and sorts the pictures into whole frames, torn ones (strips of two
// frames, or a marker of another frame) and half-cleared ones (white where a
// frame draws), and reads the program's processor time (all its threads);
// then kills the program. Prints one line:
//   frames-per-second F whole W torn T half-cleared H cpu-ms-per-frame C
// Run on the display of DISPLAY.
// usage: frame_watch seconds program [arguments...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "wholeframe.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 500, kHeight = 300, kGrabs = 25;

long windowPid(Display* display, Window window) {
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return -1;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data != nullptr && items == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr) XFree(data);
    return pid;
}

// The program's viewable window of the benchmark's size, or None.
Window findWindow(Display* display, pid_t pid) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a)) continue;
        if (a.map_state == IsViewable && a.width == kWidth && a.height == kHeight &&
            windowPid(display, children[i]) == pid)
            found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The processor time of all the program's threads so far, in nanoseconds.
double cpuNanoseconds(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (stat >> onCpu) total += onCpu;
    }
    closedir(dir);
    return total;
}

enum class Picture { Whole, Torn, HalfCleared };

Picture grab(Display* display, Window window) {
    XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr) return Picture::Torn;
    auto at = [&](int x, int y) { return uint32_t(XGetPixel(image, x, y) & 0xFFFFFF); };
    bool white = at(5, 5) == 0xFFFFFF;
    for (int i = 0; i < wholeframe::kStrips && !white; ++i)
        for (int x : {wholeframe::kMarkerSide + 5, 250, 494})
            white = white || at(x, i * wholeframe::kStripHeight + 5) == 0xFFFFFF;
    wholeframe::Seen seen = wholeframe::classify(at);
    XDestroyImage(image);
    if (white) return Picture::HalfCleared;
    return seen == wholeframe::Seen::Whole ? Picture::Whole : Picture::Torn;
}

struct Watch {
    double frames = 0, seconds = 0, cpu = 0;
    int counts[3] = {0, 0, 0};
};

// Counts what is drawn on window for the given seconds, grabbing it at
// kGrabs random moments.
Watch watch(Display* display, Window window, pid_t pid, double seconds) {
    int event, error;
    int major = 1, minor = 1;
    if (!XDamageQueryExtension(display, &event, &error) ||
        !XDamageQueryVersion(display, &major, &minor)) {
        std::fprintf(stderr, "frame_watch: the X server has no DAMAGE extension\n");
        std::exit(1);
    }
    Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> moment(0, seconds);
    std::vector<double> grabs;
    for (int i = 0; i < kGrabs; ++i) grabs.push_back(moment(random));
    std::sort(grabs.begin(), grabs.end());
    Watch result;
    double area = 0;
    XSync(display, False);
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
    }
    double cpuBefore = cpuNanoseconds(pid);
    auto start = Clock::now();
    size_t next = 0;
    for (;;) {
        double now = std::chrono::duration<double>(Clock::now() - start).count();
        if (now >= seconds && next == grabs.size()) break;
        if (next < grabs.size() && now >= grabs[next]) {
            ++result.counts[int(grab(display, window))];
            ++next;
        }
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != event + XDamageNotify) continue;
            const auto& d = reinterpret_cast<XDamageNotifyEvent&>(e);
            area += double(d.area.width) * double(d.area.height);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.cpu = cpuNanoseconds(pid) - cpuBefore;
    result.frames = area / (double(kWidth) * kHeight);
    (void)damage;  // freed with the connection
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_watch seconds program [arguments...]\n");
        return 2;
    }
    double seconds = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    Window window = None;
    auto start = Clock::now();
    while (window == None && Clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        window = findWindow(display, child);
    }
    int status = 0;
    if (window == None) {
        std::fprintf(stderr, "frame_watch: no window of %d x %d from %s\n", kWidth, kHeight,
                     argv[2]);
        status = 1;
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Watch w = watch(display, window, child, seconds);
        std::printf(
            "frames-per-second %.1f whole %d torn %d half-cleared %d cpu-ms-per-frame %.4f\n",
            w.frames / w.seconds, w.counts[0], w.counts[1], w.counts[2],
            w.frames > 0 ? w.cpu / 1e6 / w.frames : 0.0);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return status;
}
