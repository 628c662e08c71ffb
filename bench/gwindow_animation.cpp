// The program that gwindow_bench.sh runs in its console window: an animation
// loop (clear, 200 shapes, pause(16)) for five seconds, then 100,000
// repaint() calls in a row. It writes to the file named by ANIMATION_RESULT:
// frames drawn and shown per second, the longest gap between the firings of
// a 1 ms timer on the main thread, the main thread's processor time per
// flush, and the flushes that the 100,000 repaints caused.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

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

void drawFrame(GWindow& gw, int frame) {
    gw.clear();
    for (int i = 0; i < 200; ++i) {
        double x = (frame * 3 + i * 37) % 480, y = (i * 53) % 280;
        gw.setColor(i % 2 == 0 ? "blue" : "red");
        if (i % 4 == 0) gw.fillOval(x, y, 20, 15);
        if (i % 4 == 1) gw.fillRect(x, y, 12, 12);
        if (i % 4 == 2) gw.drawLine(x, y, x + 20, y + 10);
        if (i % 4 == 3) gw.drawRect(x, y, 15, 10);
    }
}

}  // namespace

int Main() {
    GWindow gw;
    gw.setPainter(countFlush);
    pause(500);
    StallMeter watch;
    watch.last = Clock::now();
    watch.timer.start(0.001, 0.001);
    double cpuBefore = askMainThread<double>(threadCpuSeconds);
    long flushesBefore = flushes;
    auto start = Clock::now();
    int frames = 0;
    while (Clock::now() - start < std::chrono::seconds(5)) drawFrame(gw, frames++), pause(16);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double cpuAfter = askMainThread<double>(threadCpuSeconds);
    long shown = flushes - flushesBefore;
    watch.timer.stop();

    pause(200);
    long beforeBurst = flushes;
    for (int i = 0; i < 100000; ++i) repaint();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long burst = flushes - beforeBurst;

    std::ofstream(std::getenv("ANIMATION_RESULT"))
        << "drawn " << frames / seconds << " shown " << shown / seconds << " stall "
        << watch.longestMicros / 1000.0 << " cpu-per-flush " << (cpuAfter - cpuBefore) / shown * 1e3
        << " burst-flushes " << burst << "\n";
    TerminateApp();
    return 0;
}
