// Throughput of the token scanner with quillet's options over 50 MB of
// JSON-like text in a file, against two loops over the same file in the same
// run: one std::istream::get per character (the floor of a scanner that reads
// a character at a time) and 64 KiB block reads (the machine's limit).
// Prints MB/s for each and the scanner's time as a ratio of each loop's
// (goal: at most half the get loop's).
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ratios.h"
#include "tokenscanner.h"

namespace {

const size_t kFileBytes = 50u << 20;

// Records of objects, arrays, strings, integers and fractions, with numbers
// that vary from record to record.
std::string jsonLikeText(size_t bytes) {
    std::string text;
    text.reserve(bytes + 256);
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    while (text.size() < bytes) {
        unsigned id = next();
        text +=
            "{\"id\": " + std::to_string(id) + ", \"name\": \"item-" + std::to_string(id % 977) +
            "\", \"tags\": [\"red\", 'blue'], \"price\": " + std::to_string(next() % 1000) + "." +
            std::to_string(next() % 100) + ",\n  \"stock\": [" + std::to_string(next() % 50) +
            ", " + std::to_string(next() % 7) + "], \"active\": true}\n";
    }
    return text;
}

std::string dataFile() {
    static const std::string path = [] {
        std::string file = "/tmp/tokenscanner_bench_" + std::to_string(getpid()) + ".txt";
        std::ofstream(file, std::ios::binary) << jsonLikeText(kFileBytes);
        return file;
    }();
    return path;
}

void BM_GetLoop(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(dataFile(), std::ios::binary);
        size_t count = 0;
        while (in.get() != EOF) ++count;
        benchmark::DoNotOptimize(count);
        state.SetBytesProcessed(state.bytes_processed() + int64_t(count));
    }
}

void BM_BlockLoop(benchmark::State& state) {
    std::vector<char> block(64 << 10);
    for (auto _ : state) {
        std::ifstream in(dataFile(), std::ios::binary);
        size_t count = 0;
        while (in.read(block.data(), std::streamsize(block.size())) || in.gcount() > 0) {
            count += size_t(in.gcount());
            benchmark::DoNotOptimize(block.data());
        }
        state.SetBytesProcessed(state.bytes_processed() + int64_t(count));
    }
}

void BM_ScannerWithQuilletOptions(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(dataFile(), std::ios::binary);
        TokenScanner scanner;
        scanner.ignoreWhitespace();
        scanner.scanStrings();
        scanner.setInput(in);
        size_t tokens = 0;
        while (true) {
            std::string token = scanner.nextToken();
            if (token.empty()) break;
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
        state.SetBytesProcessed(state.bytes_processed() + int64_t(kFileBytes));
    }
}

BENCHMARK(BM_GetLoop)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_BlockLoop)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ScannerWithQuilletOptions)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    dataFile();
    compareRuns("scanner / get loop", "BM_ScannerWithQuilletOptions", "BM_GetLoop", 0.5, true);
    compareRuns("scanner / block reads", "BM_ScannerWithQuilletOptions", "BM_BlockLoop", 0, true);
    int status = runPairs(argc, argv, "scanner / loop");
    std::remove(dataFile().c_str());
    return status;
}
