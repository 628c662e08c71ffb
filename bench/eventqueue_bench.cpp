// The event queue's post and read against a std::deque of the same records
// guarded by a std::mutex, on one thread, with the queue empty and with 1000
// events waiting in it. It prints, after the usual table, the queue's time
// divided by the deque's (goal: at most 2).
//
//     build/default/bench/eventqueue_bench [--benchmark_repetitions=3]
//
// With repetitions the ratio uses the fastest run of each side.
#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <string>

#include "gevents.h"
#include "ratios.h"

// The library links the graphics window, whose application frame needs a
// user program.
int Main() { return 0; }

namespace {

// The baseline: what a queue of events needs at the least.
class GuardedDeque {
public:
    void post(const GEvent& e) {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back(e);
    }
    bool next(GEvent& e) {
        std::lock_guard<std::mutex> hold(lock);
        if (events.empty()) return false;
        e = events.front();
        events.pop_front();
        return true;
    }

private:
    std::mutex lock;
    std::deque<GEvent> events;
};

const GMouseEvent kRecord(MOUSE_MOVED, nullptr, 120, 45);

// One event posted and read back, with `backlog` events waiting in front of it.
void eventQueuePair(benchmark::State& state, int backlog) {
    GEvent got;
    for (int i = 0; i < backlog; ++i) postEvent(kRecord);
    for (auto _ : state) {
        postEvent(kRecord);
        getNextEvent(got);
        benchmark::DoNotOptimize(got);
    }
    while (getNextEvent(got)) {
    }
}

void guardedDequePair(benchmark::State& state, int backlog) {
    GuardedDeque queue;
    GEvent got;
    for (int i = 0; i < backlog; ++i) queue.post(kRecord);
    for (auto _ : state) {
        queue.post(kRecord);
        queue.next(got);
        benchmark::DoNotOptimize(got);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int backlog : {0, 1000}) {
        registerPair(
            "post+next/backlog " + std::to_string(backlog), 2.0,
            [backlog](benchmark::State& state) { eventQueuePair(state, backlog); },
            [backlog](benchmark::State& state) { guardedDequePair(state, backlog); });
    }
    return runPairs(argc, argv, "queue / deque");
}
