// Measures the Lexicon on an English word list against std::set and
// std::unordered_set holding the same words, and prints the ratios.
//
//     lexicon_bench [google benchmark flags]
//
// The binary file is made from the system word list by tools/buildlexicon
// at build time (LEXICON_BENCH_FILE); the text file holds the same words and
// is written at start-up. Memory is the heap bytes a loaded structure keeps
// (as malloc_usable_size counts them), divided by the number of words.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "error.h"
#include "heapcount.h"
#include "lexicon.h"
#include "ratios.h"

namespace {

const std::string kBinaryFile = LEXICON_BENCH_FILE;
// This and the three vectors stay empty until main fills them: the words come first, then the text
// file and the queries, which are both made from them.
std::string textFile;
std::vector<std::string> words;
std::vector<std::string> wordQueries;
std::vector<std::string> prefixQueries;

constexpr std::size_t kQueryCount = 1 << 16;

/// A string that is usually not a word: a word with one letter changed or added.
std::string nearMiss(const std::string& word, std::mt19937& random) {
    std::string changed = word;
    // The word must not be empty, since a remainder by size 0 is undefined. For "cat" the position
    // is 0, 1 or 2.
    std::size_t at = random() % changed.size();
    if (random() % 2 == 0) {
        // The new letter can equal the old one, so the result is sometimes the word itself.
        changed[at] = char('a' + random() % 26);
    } else {
        // Inserts before the chosen letter, so nothing is ever added at the end: "cat" with
        // position 2 and an r becomes "cart".
        changed.insert(at, 1, char('a' + random() % 26));
    }
    return changed;
}

/// Half words, half near misses, in random order; half prefixes of words
/// (of any length) and half near misses of such prefixes.
void makeQueries() {
    // The fixed seed makes the queries repeat from run to run for the same word list, so that
    // timings can be compared.
    std::mt19937 random(42);
    for (std::size_t i = 0; i < kQueryCount; ++i) {
        const std::string& word = words[random() % words.size()];
        wordQueries.push_back(i % 2 == 0 ? word : nearMiss(word, random));
        // The length runs from 1 to the whole word, never 0, which nearMiss depends on.
        std::string prefix = word.substr(0, 1 + random() % word.size());
        prefixQueries.push_back(i % 2 == 0 ? prefix : nearMiss(prefix, random));
    }
    // Until here hits and near misses alternate strictly. Shuffling removes that pattern, which a
    // branch predictor could otherwise learn.
    std::shuffle(wordQueries.begin(), wordQueries.end(), random);
    std::shuffle(prefixQueries.begin(), prefixQueries.end(), random);
}

long fileSize(const std::string& path) {
    struct stat status {};
    // A file that cannot be examined counts as 0 bytes.
    return stat(path.c_str(), &status) == 0 ? long(status.st_size) : 0;
}

void writeTextFile() {
    // The process id keeps benchmarks running at the same time from overwriting each other's file.
    textFile = "/tmp/lexicon_bench_words_" + std::to_string(getpid()) + ".txt";
    std::ofstream out(textFile);
    for (const std::string& word : words) out << word << "\n";
}

const Lexicon& binaryLexicon() {
    // Loaded at the first call and then kept to the end of the program. Callers that take the
    // reference before their timing loop leave the load out of the measured time.
    static const Lexicon lexicon(kBinaryFile);
    return lexicon;
}

const Lexicon& textLexicon() {
    // The first call reads the file, so writeTextFile must have run before it.
    static const Lexicon lexicon(textFile);
    return lexicon;
}

const std::set<std::string>& orderedSet() {
    static const std::set<std::string> set(words.begin(), words.end());
    return set;
}

const std::unordered_set<std::string>& hashSet() {
    static const std::unordered_set<std::string> set(words.begin(), words.end());
    return set;
}

bool setContainsPrefix(const std::set<std::string>& set, const std::string& prefix) {
    // The words that start with the prefix stand together in the order, and lower_bound lands on
    // the first of them if there is one. With "car", "care" and "dog" in the set, "ca" finds "car"
    // and matches, while "cat" finds "dog" and fails the comparison.
    auto it = set.lower_bound(prefix);
    return it != set.end() && it->compare(0, prefix.size(), prefix) == 0;
}

template <typename Query>
void runQueries(benchmark::State& state, const std::vector<std::string>& queries, Query query) {
    std::size_t i = 0;
    for (auto _ : state) {
        // Keeps the compiler from dropping a lookup whose result nobody uses.
        benchmark::DoNotOptimize(query(queries[i]));
        // Starts over after the last query, as the library may ask for more iterations than there
        // are queries.
        i = (i + 1) % queries.size();
    }
}

void loadBinary(benchmark::State& state) {
    // The temporary is built and destroyed within each iteration, so the time covers freeing the
    // structure as well as loading it.
    for (auto _ : state) benchmark::DoNotOptimize(Lexicon(kBinaryFile).size());
}

void loadText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Lexicon(textFile).size());
}

/// The floor of a binary load: one read() of the whole file.
void readBinaryFile(benchmark::State& state) {
    // Allocated once, outside the loop, so that the timing holds just the opening, reading and
    // closing.
    std::vector<char> bytes(std::size_t(fileSize(kBinaryFile)));
    for (auto _ : state) {
        int fd = open(kBinaryFile.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(read(fd, bytes.data(), bytes.size()));
        close(fd);
    }
}

/// The floor of a text load: the same lines read into a sorted vector.
void readSortedWords(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream file(textFile);
        std::vector<std::string> lines;
        // Each iteration grows a new vector from nothing, so its allocations are part of the
        // floor.
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        benchmark::DoNotOptimize(lines.data());
    }
}

void containsLexicon(benchmark::State& state) {
    const Lexicon& lexicon = binaryLexicon();
    runQueries(state, wordQueries, [&](const std::string& q) { return lexicon.contains(q); });
}

void containsSet(benchmark::State& state) {
    const auto& set = orderedSet();
    runQueries(state, wordQueries, [&](const std::string& q) { return set.count(q); });
}

void containsUnorderedSet(benchmark::State& state) {
    const auto& set = hashSet();
    runQueries(state, wordQueries, [&](const std::string& q) { return set.count(q); });
}

void prefixLexicon(benchmark::State& state) {
    const Lexicon& lexicon = binaryLexicon();
    runQueries(state, prefixQueries,
               [&](const std::string& q) { return lexicon.containsPrefix(q); });
}

void prefixTextLexicon(benchmark::State& state) {
    const Lexicon& lexicon = textLexicon();
    // The queries are the same ones that prefixLexicon gets, so the two differ just in the file
    // that the lexicon was loaded from.
    runQueries(state, prefixQueries,
               [&](const std::string& q) { return lexicon.containsPrefix(q); });
}

void prefixSet(benchmark::State& state) {
    const auto& set = orderedSet();
    runQueries(state, prefixQueries,
               [&](const std::string& q) { return setContainsPrefix(set, q); });
}

template <typename Collection>
std::size_t walkAll(const Collection& collection) {
    std::size_t letters = 0;
    // Taking each word by value gives both collections the cost of a separate string, and the sum
    // of the lengths makes the walk depend on what it visits.
    for (std::string word : collection) letters += word.size();
    return letters;
}

void iterateLexicon(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(walkAll(binaryLexicon()));
}

void iterateSet(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(walkAll(orderedSet()));
}

template <typename Make>
double bytesPerWord(Make make) {
    std::size_t before = heapBytesInUse();
    // The structure has to stay alive until the second reading. Whatever the loading freed again
    // has left the counter by then, so what remains is what the structure keeps. As make returns a
    // unique_ptr, the container object itself lies on the heap and is counted too.
    auto structure = make();
    return double(heapBytesInUse() - before) / double(words.size());
}

int fileEdgeCount() {
    std::ifstream file(kBinaryFile, std::ios::binary);
    std::string magic;
    int startIndex = 0, byteCount = 0;
    // The file opens with three fields that can be read as text. If the reading fails, byteCount
    // stays 0 and so does the result.
    file >> magic >> startIndex >> byteCount;
    // An edge takes 4 bytes, so a byte count of 400 means 100 edges.
    return byteCount / 4;
}

void compareAll() {
    // The two names in each call are those of functions registered with BENCHMARK below, so
    // renaming a function means changing its string here as well.
    compareRuns("load: binary file / read() of it", "loadBinary", "readBinaryFile", 3, true);
    compareRuns("load: text file / sorted vector", "loadText", "readSortedWords", 2, true);
    compareRuns("load: binary file / text file", "loadBinary", "loadText", 0.01, true);
    compareRuns("contains: Lexicon / std::set", "containsLexicon", "containsSet", 1, true);
    compareRuns("contains: / std::unordered_set", "containsLexicon", "containsUnorderedSet", 1.5,
                true);
    compareRuns("containsPrefix: / set lower_bound", "prefixLexicon", "prefixSet", 0, true);
    compareRuns("containsPrefix, text / set", "prefixTextLexicon", "prefixSet", 0, true);
    compareRuns("full iteration: Lexicon / std::set", "iterateLexicon", "iterateSet", 0, true);
}

void printMemory() {
    std::cout << "\nBytes per word (" << words.size() << " words)\n"
              << std::fixed << std::setprecision(1);
    // Each figure comes from a structure built anew for it, not from the shared ones above, whose
    // bytes may already be in the counter.
    std::cout << "  Lexicon, binary file     "
              << bytesPerWord([] { return std::make_unique<Lexicon>(kBinaryFile); }) << "\n";
    std::cout << "  Lexicon, text file       "
              << bytesPerWord([] { return std::make_unique<Lexicon>(textFile); }) << "\n";
    std::cout << "  std::set                 " << bytesPerWord([] {
        return std::make_unique<std::set<std::string>>(words.begin(), words.end());
    }) << "\n";
    std::cout << "  std::unordered_set       " << bytesPerWord([] {
        return std::make_unique<std::unordered_set<std::string>>(words.begin(), words.end());
    }) << "\n";
    std::cout << "\nEdges in the binary file: " << fileEdgeCount()
              << " (minimal graph without shared tails: 63462)\n";
}

}  // namespace

// Registration happens before main starts, when the word and query vectors are still empty. The
// functions must therefore read them when they run.
BENCHMARK(loadBinary)->Unit(benchmark::kMicrosecond);
BENCHMARK(readBinaryFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(loadText)->Unit(benchmark::kMillisecond);
BENCHMARK(readSortedWords)->Unit(benchmark::kMillisecond);
BENCHMARK(containsLexicon);
BENCHMARK(containsSet);
BENCHMARK(containsUnorderedSet);
BENCHMARK(prefixLexicon);
BENCHMARK(prefixTextLexicon);
BENCHMARK(prefixSet);
BENCHMARK(iterateLexicon)->Unit(benchmark::kMillisecond);
BENCHMARK(iterateSet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    _errorsAreCatchable = false;
    // The words are taken from the binary file itself, so the sets and the text file hold exactly
    // what that lexicon yields. The temporary lexicon lives until the loop ends.
    for (std::string word : Lexicon(kBinaryFile)) words.push_back(word);
    writeTextFile();
    makeQueries();
    compareAll();
    // The status is held back so that the memory table is still printed and the text file removed,
    // whatever the outcome.
    int status = runPairs(argc, argv, "lexicon / standard");
    printMemory();
    // Comes after printMemory, which loads the text file once more.
    std::remove(textFile.c_str());
    return status;
}
