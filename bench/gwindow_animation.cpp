// The program that gwindow_bench.sh runs in its console window: an animation
// loop (clear, 200 shapes, pause(16)) for five seconds, then 100,000
// repaint() calls in a row, then a repaint() loop of whole frames (strips of
// one colour, a marker last) for three seconds while another thread reads
// what the window shows. It writes to the file named by ANIMATION_RESULT:
// frames drawn and shown per second, the longest gap between the firings of
// a 1 ms timer on the main thread, the main thread's processor time per
// flush (without that timer, and with it), the flushes that the 100,000 repaints caused, and for
// the repaint() loop the frames drawn and shown per second, the main thread's time per flush and
// how many of the pictures read were whole and torn.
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
#include "private/gplatform.h"
#include "wholeframe.h"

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

struct RepaintLoop {
    double drawnPerSecond = 0, shownPerSecond = 0, cpuPerFlush = 0;
    int whole = 0, torn = 0;
};

// Whole frames with a repaint() after each, as fast as they are drawn, for
// three seconds; another thread reads what the window shows meanwhile.
RepaintLoop repaintLoop(GWindow& gw) {
    RepaintLoop result;
    std::atomic<bool> drawing{true};
    std::thread reader([&] {
        while (drawing) {
            PixelCopy shown = copyShownPixels();
            wholeframe::Seen seen =
                wholeframe::classify([&](int x, int y) { return shown.at(x, y); });
            result.whole += seen == wholeframe::Seen::Whole;
            result.torn += seen == wholeframe::Seen::Torn;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    double cpuBefore = askMainThread<double>(threadCpuSeconds);
    long flushesBefore = flushes;
    auto start = Clock::now();
    int frames = 0;
    while (Clock::now() - start < std::chrono::seconds(3))
        wholeframe::draw(gw, frames++), repaint();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    long shown = flushes - flushesBefore;
    double cpuAfter = askMainThread<double>(threadCpuSeconds);
    drawing = false;
    reader.join();
    result.drawnPerSecond = frames / seconds;
    result.shownPerSecond = shown / seconds;
    result.cpuPerFlush = (cpuAfter - cpuBefore) / double(shown) * 1e3;
    return result;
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
    while (Clock::now() - start < length) drawFrame(gw, frames++), pause(16);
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
    RepaintLoop loop = repaintLoop(gw);

    std::ofstream(std::getenv("ANIMATION_RESULT"))
        << "drawn " << watched.drawnPerSecond << " shown " << watched.shownPerSecond << " stall "
        << watch.longestMicros / 1000.0 << " cpu-per-flush " << alone.cpuPerFlush
        << " cpu-per-flush-watched " << watched.cpuPerFlush << " burst-flushes " << burst
        << " loop-drawn " << loop.drawnPerSecond << " loop-shown " << loop.shownPerSecond
        << " loop-cpu-per-flush " << loop.cpuPerFlush << " whole " << loop.whole << " torn "
        << loop.torn << "\n";
    TerminateApp();
    return 0;
}
