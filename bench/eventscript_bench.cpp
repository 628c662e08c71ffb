// An event script of 100,000 moves played into the event queue, against the
// program's side: reading the same 100,000 events, already queued, with
// waitForEvent in a loop that does nothing else: the script alone, and the
// script on a thread of its own while the program reads as it plays (real
// time, until the last event is read). The script is checked before it
// plays, as at start-up, and its lines are read again as it plays, as they
// always are. Goal: the script alone at least as fast as the program reads,
// a ratio of at most 1, and as played at most 2. Each reports events per
// second.
//
//     build/default/bench/eventscript_bench [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "gevents.h"
#include "private/geventscriptpriv.h"
#include "private/geventspriv.h"
#include "ratios.h"

// The library links the graphics window, whose application frame needs a
// user program.
int Main() { return 0; }

namespace {

const int kMoves = 100000;

EventScript movesScript() {
    std::string text;
    for (int i = 0; i < kMoves; ++i) {
        text += "move " + std::to_string(i % 500) + " " + std::to_string(i % 300) + "\n";
    }
    return parseEventScript(text, "moves.txt");
}

ScriptActions toTheMouseHandler() {
    ScriptActions actions;
    actions.mouse = [](int kind, int x, int y) { MouseEventHandler(kind, x, y, true); };
    return actions;
}

void drain() {
    GEvent e;
    while (getNextEvent(e)) {
    }
}

void countEvents(benchmark::State& state) {
    state.counters["events/s"] =
        benchmark::Counter(kMoves, benchmark::Counter::kIsIterationInvariantRate);
}

void readMoves(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kMoves; ++i) {
            postMouseEvent(GMouseEvent(MOUSE_MOVED, nullptr, i % 500, i % 300));
        }
        state.ResumeTiming();
        for (int i = 0; i < kMoves; ++i) {
            GEvent e;
            waitForEvent(e);
            benchmark::DoNotOptimize(e);
        }
    }
    countEvents(state);
}

void playMoves(benchmark::State& state) {
    static const EventScript script = movesScript();
    ScriptActions actions = toTheMouseHandler();
    for (auto _ : state) {
        runEventScript(script, actions);
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    countEvents(state);
}

// The script on a thread of its own, marked as running as the start-up
// marks it, while this one reads its events, as a program does: the time
// until the last one is read.
void playMovesToAReader(benchmark::State& state) {
    static const EventScript script = movesScript();
    ScriptActions actions = toTheMouseHandler();
    for (auto _ : state) {
        setEventScriptRunning(true);
        std::thread player([&] { runEventScript(script, actions); });
        for (int i = 0; i < kMoves; ++i) {
            GEvent e;
            waitForEvent(e);
            benchmark::DoNotOptimize(e);
        }
        player.join();
        setEventScriptRunning(false);
    }
    countEvents(state);
}

}  // namespace

int main(int argc, char** argv) {
    registerPair("100,000 moves, script alone", 1.0, playMoves, readMoves);
    registerPair("100,000 moves, read as played", 2.0, playMovesToAReader, readMoves, true);
    return runPairs(argc, argv, "script posting / program reading");
}
