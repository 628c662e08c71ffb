// The console report of Google Benchmark, keeping the fastest CPU time of
// every benchmark, for the ratio tables that the benchmarks print after it.
#ifndef BENCH_RATIOREPORTER_H
#define BENCH_RATIOREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

/// The console report, keeping the fastest CPU time of every benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    /// Benchmark name to its fastest CPU time per iteration, in ns.
    std::map<std::string, double> fastest;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            double time = run.GetAdjustedCPUTime();
            auto found = fastest.find(run.benchmark_name());
            if (found == fastest.end() || time < found->second) {
                fastest[run.benchmark_name()] = time;
            }
        }
    }
};

#endif
