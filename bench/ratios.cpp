/*
 * Collects pairs of benchmarks, runs them and prints how their times compare. Registration hands
 * the functions to Google Benchmark and notes in rows which two names belong together, so it has
 * to come before runPairs. During the run the reporter files times under those names, and
 * printRatios then joins rows and times by exact name.
 */
#include "ratios.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Row {
    std::string name, ours, standard;
    double goal;
    bool realTime;
};
std::vector<Row> rows;

// The console report, keeping the time of every run of every benchmark, in
// nanoseconds whatever unit the benchmark prints.
// Only the runs' own rows count: with repetitions the library adds rows of
// means, medians and deviations under the same names.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> cpuTimes, realTimes;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // The registered name, without the "/real_time" that real-time
            // runs add to it.
            const std::string& name = run.run_name.function_name;
            // The multiplier is the number of units in a second, so a run reported in milliseconds
            // gives 1e9 / 1e3 = 1e6, and 2.5 ms is stored as 2500000 ns.
            double toNanoseconds = 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            cpuTimes[name].push_back(run.GetAdjustedCPUTime() * toNanoseconds);
            realTimes[name].push_back(run.GetAdjustedRealTime() * toNanoseconds);
        }
    }
};

struct Spread {
    double fastest, median, slowest;
};

// Sorts its own copy, so the reporter's times keep their order. The list must not be empty; an
// even count averages the middle two, so {30, 10, 40, 20} has the median (20 + 30) / 2 = 25.
Spread spreadOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    size_t middle = times.size() / 2;
    double median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    return {times.front(), median, times.back()};
}

void printRatios(const RatioReporter& reporter, const std::string& title) {
    std::printf("\n%-34s %5s %12s %12s %7s %7s %7s %6s\n", ("ratio: " + title).c_str(), "runs",
                "library ns", "standard ns", "fastest", "median", "slowest", "goal");
    for (const Row& row : rows) {
        const auto& times = row.realTime ? reporter.realTimes : reporter.cpuTimes;
        auto ours = times.find(row.ours);
        auto standard = times.find(row.standard);
        // A side has no times when the command line filtered it out or its runs all failed; the
        // row is then left out.
        if (ours == times.end() || standard == times.end()) continue;
        Spread a = spreadOf(ours->second), b = spreadOf(standard->second);
        double median = a.median / b.median;
        std::printf("%-34s %5zu %12.0f %12.0f %7.3f %7.3f %7.3f", row.name.c_str(),
                    std::min(ours->second.size(), standard->second.size()), a.median, b.median,
                    a.fastest / b.fastest, median, a.slowest / b.slowest);
        // The unrounded ratio is compared, so 1.5004 against a goal of 1.5 prints as 1.500 and
        // still counts as over.
        if (row.goal > 0) std::printf(" %6.2f%s", row.goal, median > row.goal ? "  over goal" : "");
        std::printf("\n");
    }
    std::printf("(times are medians; a goal is met when the median ratio is at most the goal)\n");
}

}  // namespace

void registerPair(const std::string& name, double goal, std::function<void(benchmark::State&)> ours,
                  std::function<void(benchmark::State&)> standard, bool realTime) {
    auto* a = benchmark::RegisterBenchmark((name + "/ours").c_str(), ours);
    auto* b = benchmark::RegisterBenchmark((name + "/std").c_str(), standard);
    if (realTime) {
        a->UseRealTime();
        b->UseRealTime();
    }
    compareRuns(name, name + "/ours", name + "/std", goal, realTime);
}

void compareRuns(const std::string& row, const std::string& ours, const std::string& standard,
                 double goal, bool realTime) {
    rows.push_back({row, ours, standard, goal, realTime});
}

int runPairs(int argc, char** argv, const std::string& title, bool interleaved) {
    // Defaults first, so that the command line's own flags override them.
    std::vector<char*> args{argv[0]};
    // Initialize takes char**, hence writable arrays; args only points to them, so they must
    // outlive its use.
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions);
    if (interleaved) args.push_back(interleaving);
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    // Initialize removes the flags it knows and lowers count, so whatever is left afterwards is an
    // unknown argument and ends the program before a benchmark runs.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, title);
    benchmark::Shutdown();
    return 0;
}
