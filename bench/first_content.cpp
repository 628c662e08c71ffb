// Time from start to first content: starts a program (a path and its
// arguments) and polls the screen's pixel at the middle of a 500 x 300
// window whose content sits at (0, 60), until it shows the colour #3366CC;
// prints the milliseconds from the start to then, or "timeout" after ten
// seconds, and kills the program. Run on the display of DISPLAY.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
const unsigned long kContentColour = 0x3366CC;

bool showsContent(Display* display) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), 250, 60 + 150, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool shows = (XGetPixel(image, 0, 0) & 0xFFFFFF) == kContentColour;
    XDestroyImage(image);
    return shows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_content program [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    bool shown = false;
    while (!shown && Clock::now() - start < std::chrono::seconds(10)) {
        shown = showsContent(display);
        if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (shown) std::printf("%.1f\n", ms);
    if (!shown) std::printf("timeout\n");
    XCloseDisplay(display);
    return 0;
}
