// The interval timer's lateness: a 16 ms timer for 10 s, each tick measured
// when waitForEvent hands it to the program, against the tick's due time
// (start + k * 16 ms). The timer runs in both of its homes, its own thread
// (as in plain mode) and the main thread's event loop with the program on
// another thread (as in console mode), against a std::this_thread::sleep_until
// loop on the same schedule. Goals: median at most 1 ms, 99th percentile at
// most 3 ms, no tick lost.
//
//     build/default/bench/timer_lateness [seconds]
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gevents.h"
#include "mainthread.h"

// The library links the graphics window, whose application frame needs a
// user program.
int Main() { return 0; }

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
constexpr int kPeriodMs = 16;

struct Lateness {
    std::vector<double> ms;  // one per tick, in order
    int expected = 0;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Ticks later than a period are counted as lost: the next one took their place.
int lostTicks(const Lateness& l) {
    int lost = l.expected - int(l.ms.size());
    for (double ms : l.ms) lost += ms >= kPeriodMs ? 1 : 0;
    return lost;
}

void report(const char* name, const Lateness& l, double baselineMedian) {
    double median = percentile(l.ms, 0.5);
    double p99 = percentile(l.ms, 0.99);
    std::printf("%-28s %6zu/%-6d %9.3f %9.3f %9.3f %6d", name, l.ms.size(), l.expected, median, p99,
                percentile(l.ms, 1.0), lostTicks(l));
    if (baselineMedian > 0) {
        bool met = median <= 1.0 && p99 <= 3.0 && lostTicks(l) == 0;
        std::printf(" %8.2f  %s", median / baselineMedian, met ? "goal met" : "over goal");
    }
    std::printf("\n");
}

Lateness timerTicks(int ticks) {
    Lateness l;
    l.expected = ticks;
    auto start = Clock::now();
    startIntervalTimer(kPeriodMs, ticks);
    for (int k = 1; k <= ticks; ++k) {
        GEvent e;
        waitForEvent(e);
        auto due = start + std::chrono::milliseconds(k * kPeriodMs);
        l.ms.push_back(Milliseconds(Clock::now() - due).count());
    }
    return l;
}

Lateness sleepUntilTicks(int ticks) {
    Lateness l;
    l.expected = ticks;
    std::thread sleeper([&] {
        auto start = Clock::now();
        for (int k = 1; k <= ticks; ++k) {
            auto due = start + std::chrono::milliseconds(k * kPeriodMs);
            std::this_thread::sleep_until(due);
            l.ms.push_back(Milliseconds(Clock::now() - due).count());
        }
    });
    sleeper.join();
    return l;
}

// The timer on the main thread's loop, read by another thread.
Lateness mainLoopTicks(int ticks, int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Lateness l;
    std::thread program([&] {
        l = timerTicks(ticks);
        runOnMainThread([] { QCoreApplication::quit(); });
    });
    app.exec();
    program.join();
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    int ticks = std::max(1, int(seconds * 1000 / kPeriodMs));
    std::printf("%d ticks of %d ms; lateness in ms when the program gets each tick\n\n", ticks,
                kPeriodMs);
    std::printf("%-28s %13s %9s %9s %9s %6s %8s\n", "", "ticks", "median", "p99", "max", "lost",
                "ratio");
    Lateness baseline = sleepUntilTicks(ticks);
    double baselineMedian = std::max(percentile(baseline.ms, 0.5), 1e-6);
    report("sleep_until loop (baseline)", baseline, 0);
    report("timer, own thread", timerTicks(ticks), baselineMedian);
    report("timer, main thread's loop", mainLoopTicks(ticks, argc, argv), baselineMedian);
    return 0;
}
