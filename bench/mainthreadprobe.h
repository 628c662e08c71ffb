// What benchmarks of windowed programs ask of the main thread: an answer
// computed there, and the longest time it went without running its timers.
#ifndef BENCH_MAINTHREADPROBE_H
#define BENCH_MAINTHREADPROBE_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "mainthread.h"

/// Runs question on the main thread and waits for its answer.
template <typename T>
T askMainThread(const std::function<T()>& question) {
    std::atomic<bool> done{false};
    T answer{};
    runOnMainThread([&] {
        answer = question();
        done = true;
    });
    while (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return answer;
}

/// Records the longest gap between firings of a 1 ms timer on the main
/// thread, once started with timer.start(0.001, 0.001).
struct StallMeter {
    using Clock = std::chrono::steady_clock;
    std::atomic<long> longestMicros{0};
    Clock::time_point last = Clock::now();
    MainThreadTimer timer{[this] {
        auto now = Clock::now();
        long gap = long(std::chrono::duration_cast<std::chrono::microseconds>(now - last).count());
        longestMicros = std::max(longestMicros.load(), gap);
        last = now;
    }};
};

#endif
