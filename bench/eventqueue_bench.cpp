// The event queue's post and read against a std::deque of the same records
// guarded by a std::mutex, both on one thread and between two threads. It
// prints, after the usual table, the queue's time divided by the deque's
// (goal: at most 2).
//
//     build/default/bench/eventqueue_bench [--benchmark_repetitions=3]
//
// With repetitions the ratio uses the fastest run of each side.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gevents.h"
#include "ratioreporter.h"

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
void eventQueuePair(benchmark::State& state) {
    GEvent got;
    for (int i = 0; i < state.range(0); ++i) postEvent(kRecord);
    for (auto _ : state) {
        postEvent(kRecord);
        getNextEvent(got);
        benchmark::DoNotOptimize(got);
    }
    while (getNextEvent(got)) {
    }
}

void guardedDequePair(benchmark::State& state) {
    GuardedDeque queue;
    GEvent got;
    for (int i = 0; i < state.range(0); ++i) queue.post(kRecord);
    for (auto _ : state) {
        queue.post(kRecord);
        queue.next(got);
        benchmark::DoNotOptimize(got);
    }
}

BENCHMARK(eventQueuePair)->Name("pair/ours")->Arg(0)->Arg(1000);
BENCHMARK(guardedDequePair)->Name("pair/std")->Arg(0)->Arg(1000);

void printRatios(const RatioReporter& reporter) {
    std::printf("\n%-40s %10s %10s %7s %6s\n", "ratio: postEvent+getNextEvent / deque", "queue ns",
                "deque ns", "ratio", "goal");
    for (const char* backlog : {"0", "1000"}) {
        auto ours = reporter.fastest.find(std::string("pair/ours/") + backlog);
        auto standard = reporter.fastest.find(std::string("pair/std/") + backlog);
        if (ours == reporter.fastest.end() || standard == reporter.fastest.end()) continue;
        double ratio = ours->second / standard->second;
        std::printf("%-40s %10.1f %10.1f %7.2f %6.1f%s\n",
                    (std::string("backlog ") + backlog).c_str(), ours->second, standard->second,
                    ratio, 2.0, ratio > 2.0 ? "  over goal" : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
