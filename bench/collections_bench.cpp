// Each collection of the library against its standard counterpart on the same
// work, in one run. After the usual table it prints, for every pair, the
// library's time divided by the standard container's, with the goal.
//
//     build/default/bench/collections_bench [--benchmark_repetitions=3]
//
// With repetitions the ratio uses the fastest run of each side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "map.h"
#include "ratios.h"
#include "queue.h"
#include "set.h"
#include "vector.h"

namespace {

// ---- keys ------------------------------------------------------------------

/// 2n distinct ints in random order: the first n go into the containers, the
/// other n are the absent keys of the lookups.
const std::vector<int>& intKeys(int n) {
    // One key list per n, built on first use and then shared by both sides. Callers keep the
    // returned reference, which stays good when another size is added later, because a std::map
    // never moves its entries.
    static std::map<int, std::vector<int>> cache;
    std::vector<int>& keys = cache[n];
    if (keys.empty()) {
        // Seeding with n gives the same keys in every run, so repetitions and both sides do the
        // same work.
        std::mt19937 random{unsigned(n)};
        std::unordered_set<int> seen;
        // Counts accepted keys, not draws. The loop can only end while 2n is below the
        // 1,000,000,000 different values; the largest n here, 1,000,000, needs 2,000,000 of them,
        // so few draws repeat.
        while (int(keys.size()) < 2 * n) {
            int key = int(random() % 1000000000);
            // insert reports true only for a key not seen before. A repeat is dropped, so the
            // absent half never holds a key of the present half.
            if (seen.insert(key).second) keys.push_back(key);
        }
    }
    return keys;
}

/// The same keys as words of 2 to 10 characters, short enough to be kept
/// inside the string object as most words are.
const std::vector<std::string>& stringKeys(int n) {
    static std::map<int, std::vector<std::string>> cache;
    std::vector<std::string>& keys = cache[n];
    if (keys.empty()) {
        // Different ints give different words, so the split into n present and n absent keys
        // carries over. The sorted order does not: "w10" comes before "w9".
        for (int key : intKeys(n)) keys.push_back("w" + std::to_string(key));
    }
    return keys;
}

// Left without a general body: a key type needs its own specialization below before the templates
// can be used with it.
template <typename Key>
const std::vector<Key>& keysFor(int n);
template <>
const std::vector<int>& keysFor<int>(int n) {
    return intKeys(n);
}
template <>
const std::vector<std::string>& keysFor<std::string>(int n) {
    return stringKeys(n);
}

/// What a walk or a lookup adds to its checksum for one key.
long weight(int key) { return key; }
// Takes in the length and the last character, so the string itself is read: "w42" gives 3 + 50 =
// 53. back() needs a word that is not empty, which the leading "w" ensures.
long weight(const std::string& key) { return long(key.size()) + key.back(); }

// A set's element is its own key. For a pair the overload below is the more specialized one and
// wins, so walkKeys needs no separate version for maps and sets.
template <typename Key>
const Key& keyOf(const Key& key) {
    return key;
}
template <typename Key, typename Value>
const Key& keyOf(const std::pair<const Key, Value>& entry) {
    return entry.first;
}

// ---- the two sides ---------------------------------------------------------

struct Ours {
    // The value type is fixed to int, so K is the only parameter and can be deduced from the
    // container and the key alike.
    template <typename K>
    using MapOf = Map<K, int>;
    template <typename K>
    using SetOf = Set<K>;

    template <typename K>
    static void insert(MapOf<K>& map, const K& key, int value) {
        map.put(key, value);
    }
    // The unused int gives sets the same call form as maps, so insertKeys and filled can pass a
    // value without knowing which container they have.
    template <typename K>
    static void insert(SetOf<K>& set, const K& key, int) {
        set.add(key);
    }
    template <typename K>
    static void remove(MapOf<K>& map, const K& key) {
        map.remove(key);
    }
    template <typename K>
    static bool has(const MapOf<K>& map, const K& key) {
        return map.containsKey(key);
    }
    template <typename K>
    static bool has(const SetOf<K>& set, const K& key) {
        return set.contains(key);
    }
};

// Has the same static names as Ours, so that either can be the Side argument of the templates
// below. A name added to one is needed in the other as soon as a shared template calls it.
struct Standard {
    template <typename K>
    using MapOf = std::map<K, int>;
    template <typename K>
    using SetOf = std::set<K>;

    template <typename K>
    static void insert(MapOf<K>& map, const K& key, int value) {
        // Replaces the value of a key already there, where insert would leave the old one.
        map.insert_or_assign(key, value);
    }
    template <typename K>
    static void insert(SetOf<K>& set, const K& key, int) {
        set.insert(key);
    }
    template <typename K>
    static void remove(MapOf<K>& map, const K& key) {
        map.erase(key);
    }
    // One template serves both map and set, as find and end work alike on them.
    template <typename Container, typename K>
    static bool has(const Container& container, const K& key) {
        return container.find(key) != container.end();
    }
};

/// The container of the first n keys, built once and kept while n stays the same.
template <typename Side, typename Container, typename K>
Container& filled(int n) {
    // Each combination of Side, Container and K has its own statics, so the two sides never share
    // a container, while the lookup, index and walk benchmarks of one map type do. A call with
    // another n destroys the container, and references from earlier calls with it.
    static std::unique_ptr<Container> container;
    static int filledWith = -1;
    if (filledWith != n) {
        // Releases the old container before the new one is built, so the two are never in memory
        // together.
        container.reset();
        container = std::make_unique<Container>();
        const std::vector<K>& keys = keysFor<K>(n);
        // Each key's value is its position i, which indexKeys later sums.
        for (int i = 0; i < n; i++) Side::insert(*container, keys[i], i);
        filledWith = n;
    }
    return *container;
}

/// The lookups: the n present keys and n absent ones, interleaved.
template <typename K>
std::vector<K> probes(int n) {
    const std::vector<K>& keys = keysFor<K>(n);
    std::vector<K> result;
    for (int i = 0; i < n; i++) {
        result.push_back(keys[i]);
        result.push_back(keys[n + i]);
    }
    return result;
}

// ---- Map and Set -----------------------------------------------------------

/// put or add of n new keys into an empty container, which is then released.
template <typename Side, typename Container, typename K>
void insertKeys(benchmark::State& state, int n) {
    // Fetched before the loop, so that making the keys is not timed.
    const std::vector<K>& keys = keysFor<K>(n);
    for (auto _ : state) {
        // Destroyed at the end of each pass, inside the timed loop, so the release counts towards
        // the result.
        Container container;
        for (int i = 0; i < n; i++) Side::insert(container, keys[i], i);
        benchmark::DoNotOptimize(container);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

/// remove or erase of the n keys of a full container, the last put first;
/// the filling is not timed.
template <typename Side, typename K>
void removeKeys(benchmark::State& state, int n) {
    const std::vector<K>& keys = keysFor<K>(n);
    for (auto _ : state) {
        // Each pass empties the map, so it has to be filled anew, with the clock stopped.
        state.PauseTiming();
        typename Side::template MapOf<K> map;
        for (int i = 0; i < n; i++) Side::insert(map, keys[i], i);
        state.ResumeTiming();
        for (int i = n - 1; i >= 0; i--) Side::remove(map, keys[i]);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

/// containsKey or contains of n present and n absent keys.
template <typename Side, typename Container, typename K>
void lookUpKeys(benchmark::State& state, int n) {
    const Container& container = filled<Side, Container, K>(n);
    std::vector<K> lookups = probes<K>(n);
    for (auto _ : state) {
        int found = 0;
        // A hit adds 1 and a miss 0, so found ends at n: 1000 of the 2000 lookups for n = 1000.
        for (const K& key : lookups) found += Side::has(container, key);
        benchmark::DoNotOptimize(found);
    }
    // A pass makes 2n lookups, not n, so the rate is per lookup.
    state.SetItemsProcessed(state.iterations() * long(lookups.size()));
}

/// Reads of the n present keys through operator[].
template <typename Side, typename K>
void indexKeys(benchmark::State& state, int n) {
    // The same instantiation as in lookUpKeys and walkKeys for maps, so the container is shared
    // with them and must keep its contents.
    auto& map = filled<Side, typename Side::template MapOf<K>, K>(n);
    const std::vector<K>& keys = keysFor<K>(n);
    for (auto _ : state) {
        long sum = 0;
        // Only present keys are read: std::map's operator[] would insert a missing one and change
        // the shared container. The sum is 0 + 1 + ... + (n - 1), 499,500 for n = 1000.
        for (int i = 0; i < n; i++) sum += map[keys[i]];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

/// A walk over every key in order.
template <typename Side, typename Container, typename K>
void walkKeys(benchmark::State& state, int n) {
    const Container& container = filled<Side, Container, K>(n);
    for (auto _ : state) {
        long sum = 0;
        for (const auto& element : container) sum += weight(keyOf(element));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// ---- Vector ----------------------------------------------------------------

constexpr int kVectorSize = 100000;
// Each insert at the front of a std::vector shifts all elements behind it, so the work grows with
// the square of the count: 2000 inserts make 1,999,000 shifts, 100,000 would make almost 5
// billion.
constexpr int kFrontInserts = 2000;

// Neither side reserves room beforehand, so the cost of growing is part of the time.
void vectorAdd(benchmark::State& state) {
    for (auto _ : state) {
        Vector<int> vector;
        for (int i = 0; i < kVectorSize; i++) vector.add(i);
        benchmark::DoNotOptimize(vector);
    }
}
void stdVectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> vector;
        for (int i = 0; i < kVectorSize; i++) vector.push_back(i);
        benchmark::DoNotOptimize(vector);
    }
}

Vector<int> filledVector() {
    Vector<int> vector;
    for (int i = 0; i < kVectorSize; i++) vector.add(i);
    return vector;
}

void vectorGet(benchmark::State& state) {
    const Vector<int> vector = filledVector();
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < kVectorSize; i++) sum += vector.get(i);
        benchmark::DoNotOptimize(sum);
    }
}
void vectorIndex(benchmark::State& state) {
    Vector<int> vector = filledVector();
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < kVectorSize; i++) sum += vector[i];
        benchmark::DoNotOptimize(sum);
    }
}
// The counterpart of both vectorGet and vectorIndex. at() checks the index, which std::vector's
// operator[] need not do.
void stdVectorAt(benchmark::State& state) {
    const std::vector<int> vector(kVectorSize, 1);
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < kVectorSize; i++) sum += vector.at(std::size_t(i));
        benchmark::DoNotOptimize(sum);
    }
}

void vectorInsertFront(benchmark::State& state) {
    for (auto _ : state) {
        Vector<int> vector;
        for (int i = 0; i < kFrontInserts; i++) vector.insert(0, i);
        benchmark::DoNotOptimize(vector);
    }
}
void stdVectorInsertFront(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> vector;
        for (int i = 0; i < kFrontInserts; i++) vector.insert(vector.begin(), i);
        benchmark::DoNotOptimize(vector);
    }
}

// ---- Queue -----------------------------------------------------------------

constexpr int kQueueSize = 100000;

void queueFillDrain(benchmark::State& state) {
    for (auto _ : state) {
        Queue<int> queue;
        for (int i = 0; i < kQueueSize; i++) queue.enqueue(i);
        long sum = 0;
        while (!queue.isEmpty()) sum += queue.dequeue();
        benchmark::DoNotOptimize(sum);
    }
}
void stdQueueFillDrain(benchmark::State& state) {
    for (auto _ : state) {
        std::queue<int> queue;
        for (int i = 0; i < kQueueSize; i++) queue.push(i);
        long sum = 0;
        while (!queue.empty()) {
            // pop returns nothing, so the value has to be read first; dequeue does both in one
            // call.
            sum += queue.front();
            queue.pop();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// A queue that stays about 50 values long: every step adds one and takes one.
void queueSteady(benchmark::State& state) {
    // Lives across all passes. Each step adds before it takes, so the length goes from 50 to 51
    // and back, and every pass starts with 50 values.
    Queue<int> queue;
    for (int i = 0; i < 50; i++) queue.enqueue(i);
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < kQueueSize; i++) {
            queue.enqueue(i);
            sum += queue.dequeue();
        }
        benchmark::DoNotOptimize(sum);
    }
}
void stdQueueSteady(benchmark::State& state) {
    std::queue<int> queue;
    for (int i = 0; i < 50; i++) queue.push(i);
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < kQueueSize; i++) {
            queue.push(i);
            sum += queue.front();
            queue.pop();
        }
        benchmark::DoNotOptimize(sum);
    }
}

// ---- registration and the ratio table --------------------------------------

using SizedBenchmark = void (*)(benchmark::State&, int);

template <typename K>
void registerTrees(const std::string& keyName) {
    constexpr double kLookupGoal = 1.3, kInsertGoal = 1.5;
    using OurMap = Ours::MapOf<K>;
    using OurSet = Ours::SetOf<K>;
    using StdMap = Standard::MapOf<K>;
    using StdSet = Standard::SetOf<K>;
    // With the size as the outer loop, pairs that use the same filled container are registered
    // together; filled keeps only one size at a time.
    for (int n : {1000, 100000, 1000000}) {
        // Builds names such as "map.put/int/1000". The inner lambdas copy the function pointer and
        // n, so they stay valid after this loop step is over.
        auto pair = [n, keyName](const std::string& operation, double goal, SizedBenchmark ours,
                                 SizedBenchmark standard) {
            registerPair(
                operation + "/" + keyName + "/" + std::to_string(n), goal,
                std::function<void(benchmark::State&)>([ours, n](auto& state) { ours(state, n); }),
                std::function<void(benchmark::State&)>(
                    [standard, n](auto& state) { standard(state, n); }));
        };
        pair("map.put", kInsertGoal, insertKeys<Ours, OurMap, K>, insertKeys<Standard, StdMap, K>);
        pair("map.remove", kInsertGoal, removeKeys<Ours, K>, removeKeys<Standard, K>);
        pair("map.containsKey", kLookupGoal, lookUpKeys<Ours, OurMap, K>,
             lookUpKeys<Standard, StdMap, K>);
        pair("map.operator[]", kLookupGoal, indexKeys<Ours, K>, indexKeys<Standard, K>);
        pair("map.iterate", kLookupGoal, walkKeys<Ours, OurMap, K>, walkKeys<Standard, StdMap, K>);
        pair("set.add", kInsertGoal, insertKeys<Ours, OurSet, K>, insertKeys<Standard, StdSet, K>);
        pair("set.contains", kLookupGoal, lookUpKeys<Ours, OurSet, K>,
             lookUpKeys<Standard, StdSet, K>);
        pair("set.iterate", kLookupGoal, walkKeys<Ours, OurSet, K>, walkKeys<Standard, StdSet, K>);
    }
}

void registerAll() {
    registerPair("vector.add", 1.1, vectorAdd, stdVectorPushBack);
    registerPair("vector.get", 1.1, vectorGet, stdVectorAt);
    registerPair("vector.operator[]", 1.1, vectorIndex, stdVectorAt);
    registerPair("vector.insert-front", 1.1, vectorInsertFront, stdVectorInsertFront);
    registerPair("queue.fill-drain", 1.1, queueFillDrain, stdQueueFillDrain);
    registerPair("queue.steady", 1.1, queueSteady, stdQueueSteady);
    registerTrees<int>("int");
    registerTrees<std::string>("string");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come first, since runPairs is handed only the arguments and the table's label, not
    // the pairs.
    registerAll();
    return runPairs(argc, argv, "library / standard");
}
