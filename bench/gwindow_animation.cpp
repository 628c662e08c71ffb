// The program that gwindow_bench.sh runs in its console window: an animation
// loop (clear, 200 shapes, pause(16)) for five seconds, then 100,000
// repaint() calls in a row. It writes to the file named by ANIMATION_RESULT:
// frames drawn and shown per second, the longest gap between the firings of
// a 1 ms timer on the main thread, the main thread's processor time per
// flush (without that timer, and with it) and the flushes that the 100,000
// repaints caused.
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "animationframe.h"
#include "gwindow.h"
#include "mainthread.h"
#include "mainthreadprobe.h"
#include "mainwrapper.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long> flushes{0};

// Counts the flushes: the painter runs once in each.
void countFlush(GWindow&) { ++flushes; }

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Animation {
    double drawnPerSecond = 0, shownPerSecond = 0, cpuPerFlush = 0;
};

// The animation loop for the given time: frames drawn and shown per second
// and the main thread's processor time per flush.
Animation animate(GWindow& gw, std::chrono::seconds length) {
    double cpuBefore = askMainThread<double>(threadCpuSeconds);
    long flushesBefore = flushes;
    auto start = Clock::now();
    int frames = 0;
    while (Clock::now() - start < length) animationframe::draw(gw, frames++), pause(16);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double cpuAfter = askMainThread<double>(threadCpuSeconds);
    long shown = flushes - flushesBefore;
    return {frames / seconds, shown / seconds, (cpuAfter - cpuBefore) / double(shown) * 1e3};
}

}  // namespace

// The main thread's time per flush is measured again without the 1 ms timer
// that finds the stalls, whose own firings would count in it.
int Main() {
    GWindow gw;
    gw.setPainter(countFlush);
    pause(500);
    StallMeter watch;
    watch.last = Clock::now();
    watch.timer.start(0.001, 0.001);
    Animation watched = animate(gw, std::chrono::seconds(5));
    watch.timer.stop();
    Animation alone = animate(gw, std::chrono::seconds(3));

    pause(200);
    long beforeBurst = flushes;
    for (int i = 0; i < 100000; ++i) repaint();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long burst = flushes - beforeBurst;

    std::ofstream(std::getenv("ANIMATION_RESULT"))
        << "drawn " << watched.drawnPerSecond << " shown " << watched.shownPerSecond << " stall "
        << watch.longestMicros / 1000.0 << " cpu-per-flush " << alone.cpuPerFlush
        << " cpu-per-flush-watched " << watched.cpuPerFlush << " burst-flushes " << burst << "\n";
    TerminateApp();
    return 0;
}
