#include "ratios.h"

#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Pair {
    std::string name;
    double goal;
    bool realTime;
};
std::vector<Pair> pairs;

// The console report, keeping the fastest time of every benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> fastestCpu, fastestReal;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // The registered name, without the "/real_time" that real-time
            // runs add to it.
            const std::string& name = run.run_name.function_name;
            keepFastest(fastestCpu, name, run.GetAdjustedCPUTime());
            keepFastest(fastestReal, name, run.GetAdjustedRealTime());
        }
    }

private:
    static void keepFastest(std::map<std::string, double>& fastest, const std::string& name,
                            double time) {
        auto found = fastest.find(name);
        if (found == fastest.end() || time < found->second) fastest[name] = time;
    }
};

void printRatios(const RatioReporter& reporter, const std::string& title) {
    std::printf("\n%-34s %14s %14s %7s %6s\n", ("ratio: " + title).c_str(), "library ns",
                "standard ns", "ratio", "goal");
    for (const Pair& pair : pairs) {
        const auto& times = pair.realTime ? reporter.fastestReal : reporter.fastestCpu;
        auto ours = times.find(pair.name + "/ours");
        auto standard = times.find(pair.name + "/std");
        if (ours == times.end() || standard == times.end()) continue;
        double ratio = ours->second / standard->second;
        std::printf("%-34s %14.0f %14.0f %7.2f %6.1f%s\n", pair.name.c_str(), ours->second,
                    standard->second, ratio, pair.goal, ratio > pair.goal ? "  over goal" : "");
    }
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
    pairs.push_back({name, goal, realTime});
}

int runPairs(int argc, char** argv, const std::string& title) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, title);
    benchmark::Shutdown();
    return 0;
}
