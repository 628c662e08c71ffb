// The library's random numbers against std::mt19937 with a standard
// distribution, on the same ranges in one run; prints the table of ratios.
//
//     build/default/bench/random_bench [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>

#include <climits>
#include <random>

#include "random.h"
#include "ratios.h"

namespace {

// Each timed iteration makes this many draws, so the table's times are for 100000 numbers: 500000
// ns there means 5 ns a number.
constexpr int kDraws = 100000;

/// kDraws integers from low to high, summed.
template <int Low, int High>
void ourIntegers(benchmark::State& state) {
    setRandomSeed(1);
    for (auto _ : state) {
        // A 64-bit long has room for the full range: 100000 draws near INT_MAX come to about
        // 2.1e14, far beyond an int.
        long sum = 0;
        for (int i = 0; i < kDraws; i++) sum += randomInteger(Low, High);
        // Handing over the sum keeps the compiler from dropping the draws as unused work.
        benchmark::DoNotOptimize(sum);
    }
}

template <int Low, int High>
void standardIntegers(benchmark::State& state) {
    // Generator and distribution are set up before the timed loop, so their cost stays out of the
    // result, and later iterations carry on the same sequence.
    std::mt19937 generator(1);
    std::uniform_int_distribution<int> distribution(Low, High);
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < kDraws; i++) sum += distribution(generator);
        benchmark::DoNotOptimize(sum);
    }
}

void ourReals(benchmark::State& state) {
    setRandomSeed(1);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kDraws; i++) sum += randomReal(0, 1);
        benchmark::DoNotOptimize(sum);
    }
}

void standardReals(benchmark::State& state) {
    std::mt19937 generator(1);
    std::uniform_real_distribution<double> distribution(0, 1);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kDraws; i++) sum += distribution(generator);
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

int main(int argc, char** argv) {
    constexpr double kGoal = 1.5;
    registerPair("randomInteger(1, 6)", kGoal, ourIntegers<1, 6>, standardIntegers<1, 6>);
    registerPair("randomInteger(0, 999999)", kGoal, ourIntegers<0, 999999>,
                 standardIntegers<0, 999999>);
    // The full range holds 2^32 values, a count that does not fit in 32 bits, which the smaller
    // ranges never reach.
    registerPair("randomInteger(INT_MIN, INT_MAX)", kGoal, ourIntegers<INT_MIN, INT_MAX>,
                 standardIntegers<INT_MIN, INT_MAX>);
    registerPair("randomReal(0, 1)", kGoal, ourReals, standardReals);
    return runPairs(argc, argv, "library / std::mt19937 and distribution");
}
