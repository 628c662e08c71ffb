// Pairs of benchmarks, the library's and its standard counterpart's, run in
// the same process, and the table of their ratios printed at the end.
//
//     registerPair("fillRect", 1.3, libraryFillRect, qtFillRect);
//     return runPairs(argc, argv, "library / QPainter");
//
// With --benchmark_repetitions the ratio uses the fastest run of each side.
#ifndef BENCH_RATIOS_H
#define BENCH_RATIOS_H

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

/// Registers name/ours and name/std; the table compares their CPU times
/// (real times when realTime is set) against goal.
void registerPair(const std::string& name, double goal,
                  std::function<void(benchmark::State&)> ours,
                  std::function<void(benchmark::State&)> standard, bool realTime = false);

/// Runs the benchmarks that the command line selects, then prints the table
/// headed by title; returns main's exit status.
int runPairs(int argc, char** argv, const std::string& title);

#endif
