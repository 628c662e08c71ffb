// Pairs of benchmarks, the library's and its standard counterpart's, run in
// the same process, and the table of their ratios printed at the end.
//
//     registerPair("fillRect", 1.3, libraryFillRect, qtFillRect);
//     return runPairs(argc, argv, "library / QPainter");
//
// Each benchmark runs five times unless the command line says otherwise
// (--benchmark_repetitions), the runs of all benchmarks interleaved at random
// (--benchmark_enable_random_interleaving);
// the table gives the ratio of the fastest, of the median and of the slowest
// runs of the two sides, each taken from the runs' own rows.
#ifndef BENCH_RATIOS_H
#define BENCH_RATIOS_H

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

/// Registers name/ours and name/std; the table compares their CPU times
/// (real times when realTime is set) against goal.
void registerPair(const std::string& name, double goal, std::function<void(benchmark::State&)> ours,
                  std::function<void(benchmark::State&)> standard, bool realTime = false);

/// Adds a row named row to the table comparing two benchmarks registered
/// under the names ours and standard (their function names, without
/// "/real_time"); a goal of 0 prints none.
void compareRuns(const std::string& row, const std::string& ours, const std::string& standard,
                 double goal, bool realTime = false);

/// Runs the benchmarks that the command line selects, their runs interleaved
/// unless interleaved is false (for benchmarks whose order matters), then
/// prints the table headed by title; returns main's exit status.
int runPairs(int argc, char** argv, const std::string& title, bool interleaved = true);

#endif
