/*
 * Tests the balanced trees behind Map and Set: their shapes, iteration, copying, swapping and
 * error messages. Small cases compare the tree, written out as text by the test access class, with
 * a shape worked out by hand. The random runs apply the same steps to a standard container and
 * compare results after every step, while an incremental check marks the path of a key before the
 * operation and looks for faults after it. Further tests make copies fail part of the way and use
 * iterators past their end.
 */
#include "map.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catchable.h"
#include "collectiontestaccess.h"
#include "fragile.h"
#include "set.h"

namespace {

using MapTest = CatchableErrors;
using SetTest = CatchableErrors;
using Access = CollectionTestAccess;

template <typename K, typename V>
std::vector<K> keysOf(const Map<K, V>& map) {
    std::vector<K> keys;
    for (K key : map) keys.push_back(key);
    return keys;
}

// Each key is followed by a space, so 3, 1, 2 gives "3 1 2 " in failure messages.
std::string keysText(const std::vector<int>& keys) {
    std::string text;
    for (int key : keys) text += std::to_string(key) + " ";
    return text;
}

TEST_F(MapTest, InsertionsBuildTheBalancedShapes) {
    struct Row {
        std::vector<std::string> keys;
        std::string shape;
    };
    // A shape reads key:balance(left,right), with a dot for a missing child and no brackets for a
    // leaf. The balance is the height of the right side minus that of the left: a with only a
    // right child b is "a:1(.,b:0)".
    const std::string full = "d:0(b:0(a:0,c:0),f:0(e:0,g:0))";
    for (const Row& row : {
             Row{{"a", "b", "c", "d", "e", "f", "g"}, full},
             Row{{"g", "f", "e", "d", "c", "b", "a"}, full},
             Row{{"c", "b", "a"}, "b:0(a:0,c:0)"},
             Row{{"a", "c", "b"}, "b:0(a:0,c:0)"},
             Row{{"a", "b"}, "a:1(.,b:0)"},
             Row{{"b", "a"}, "b:-1(a:0,.)"},
         }) {
        SCOPED_TRACE(testing::PrintToString(row.keys));
        Map<std::string, int> map;
        std::string order;
        for (const std::string& key : row.keys) {
            map.put(key, 1);
            order += key;
        }
        EXPECT_EQ(Access::shape(map), row.shape) << order;
        EXPECT_EQ(Access::treeFault(map), "") << order;
    }
}

// The double rotations, with the middle node leaning each way; the balance
// factors of the two new children come from that lean.
TEST_F(MapTest, DoubleRotationsSetTheChildrensBalanceFromTheMiddleNode) {
    struct Row {
        std::vector<int> keys;
        std::string shape;
    };
    for (const Row& row : {
             // Example from the second row: adding 3 makes 4 lean left and 5 too heavy on the
             // left. 4 becomes the root, 2 takes over 3 and gets balance 0, and 5 keeps only 6 and
             // gets balance 1. In the third row the middle node 3 leans right, so 2 ends at -1 and
             // 5 at 0. The last row needs single rotations only.
             Row{{3, 1, 2}, "2:0(1:0,3:0)"},
             Row{{5, 2, 6, 1, 4, 3}, "4:0(2:0(1:0,3:0),5:1(.,6:0))"},
             Row{{5, 2, 6, 1, 3, 4}, "3:0(2:-1(1:0,.),5:0(4:0,6:0))"},
             Row{{2, 1, 5, 6, 4, 3}, "4:0(2:0(1:0,3:0),5:1(.,6:0))"},
             Row{{2, 1, 6, 7, 4, 5}, "4:0(2:-1(1:0,.),6:0(5:0,7:0))"},
             Row{{1, 2, 3, 4, 5, 6, 7, 8}, "4:1(2:0(1:0,3:0),6:1(5:0,7:1(.,8:0)))"},
         }) {
        SCOPED_TRACE(keysText(row.keys));
        Map<int, int> map;
        for (int key : row.keys) map[key] = key;
        EXPECT_EQ(Access::shape(map), row.shape) << keysText(row.keys);
        EXPECT_EQ(Access::treeFault(map), "") << keysText(row.keys);
    }
}

TEST_F(MapTest, PutReplacesAndIndexingInsertsDefaults) {
    Map<std::string, int> numbers;
    numbers.put("one", 1);
    numbers.put("one", 11);
    EXPECT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers["one"], 11);
    // Reading an absent key through the index inserts it with a default value, which is why the
    // size becomes 2. The containsKey call for "three" below must not insert anything.
    EXPECT_EQ(numbers["two"], 0);
    EXPECT_EQ(numbers.size(), 2);
    numbers["two"] = 2;
    EXPECT_EQ(numbers["two"], 2);
    EXPECT_TRUE(numbers.containsKey("two"));
    EXPECT_FALSE(numbers.containsKey("three"));
    EXPECT_EQ(numbers.size(), 2);

    Map<int, bool> flags;
    // A bool and a string must also start from their defaults, false and empty. Each lookup adds
    // one entry, so the two sizes sum to 2.
    EXPECT_FALSE(flags[5]);
    Map<int, std::string> names;
    EXPECT_EQ(names[5], "");
    EXPECT_EQ(flags.size() + names.size(), 2);
}

TEST_F(MapTest, WalksEveryKeyInAscendingOrder) {
    Map<int, int> empty;
    EXPECT_TRUE(empty.begin() == empty.end());

    Map<int, int> map;
    // The values are the negated keys, so the comparison below also shows that dereferencing an
    // iterator yields the key and not the value.
    for (int key : {50, 20, 80, 10, 30, 70, 90, 60, 40, 25}) map[key] = -key;
    int increments = 0;
    std::vector<int> keys;
    for (Map<int, int>::iterator it = map.begin(); it != map.end(); ++it) {
        keys.push_back(*it);
        increments++;
    }
    // One increment per entry means the walk neither skips a node nor visits one twice.
    EXPECT_EQ(increments, map.size());
    EXPECT_EQ(keys, (std::vector<int>{10, 20, 25, 30, 40, 50, 60, 70, 80, 90}));
}

TEST_F(MapTest, AnIteratorAtTheEndReportsTheStacksErrors) {
    Map<int, int> map;
    map[1] = 1;
    Map<int, int>::iterator it = map.begin();
    // The map has one key, so a single step reaches the end. The iterator's stack is then empty:
    // dereferencing peeks at it and incrementing pops it, and the stack's own messages come
    // through.
    ++it;
    EXPECT_TRUE(it == map.end());
    EXPECT_EQ(errorMessageOf([&] { *it; }), "peek: Attempting to peek at an empty stack");
    EXPECT_EQ(errorMessageOf([&] { ++it; }), "pop: Attempting to pop an empty stack");
    Map<int, int>::iterator end = map.end();
    EXPECT_EQ(errorMessageOf([&] { *end; }), "peek: Attempting to peek at an empty stack");
}

TEST_F(MapTest, IteratorsOfDifferentMapsDiffer) {
    Map<int, int> first, second;
    // Both maps are empty, so the positions alone would look alike; equality must also depend on
    // which map the iterator belongs to.
    EXPECT_FALSE(first.begin() == second.begin());
    Map<int, int>::iterator assigned;
    assigned = first.end();
    EXPECT_TRUE(assigned == first.end());
}

// The values of copies, assignment and moves: valuesemantics_test.cpp.
TEST_F(MapTest, CopiesKeepTheShapeWithTheirOwnComparator) {
    Map<std::string, int> source;
    for (const char* key : {"m", "c", "x", "a", "e", "z", "b"}) source[key] = int(key[0]);
    Map<std::string, int> copy(source);
    // The shape depends on insertion order: here m stays the root, while adding the same keys in
    // sorted order would put e there. A copy must therefore reproduce the nodes as they are
    // placed, not just hold the same keys.
    EXPECT_EQ(Access::shape(copy), Access::shape(source));
    // Equal results would mean that the two maps share one comparator.
    EXPECT_NE(Access::comparator(copy), Access::comparator(source));

    Map<std::string, int> assigned;
    assigned["old"] = 1;
    assigned = source;
    EXPECT_EQ(Access::shape(assigned), Access::shape(source));
    EXPECT_NE(Access::comparator(assigned), Access::comparator(source));
    EXPECT_EQ(Access::treeFault(assigned), "");
}

TEST_F(MapTest, AssigningToItselfKeepsTheShapeAndClearingEmpties) {
    Map<int, int> map;
    for (int key = 0; key < 20; key++) map[key] = key * key;
    std::string shape = Access::shape(map);
    Map<int, int>& same = map;
    // Source and target are the same object, so an assignment that cleared the target before
    // reading the source would lose all 20 entries.
    map = same;
    EXPECT_EQ(Access::shape(map), shape);
    map.clear();
    EXPECT_EQ(map.size(), 0);
    EXPECT_TRUE(map.begin() == map.end());
    // A cleared map must accept insertions again, starting from an empty tree.
    map[3] = 9;
    EXPECT_EQ(keysOf(map), (std::vector<int>{3}));
}

// A copy that fails part of the way releases the nodes it made (the leak
// checker sees any that it does not) and leaves the target as it was.
TEST_F(MapTest, AFailedCopyLeavesTheMapAsItWas) {
    using FragileMap = Map<int, Fragile>;
    FragileMap source;
    for (int key = 0; key < 20; key++) source[key] = Fragile(key * 10);
    // The source holds 20 values, so every count here is too small for a whole copy. The counts
    // range from failing at once to failing near the end.
    for (int copies : {0, 1, 7, 19}) {
        FragileMap target;
        target[5] = Fragile(-5);
        {
            FailingCopies failing(copies);
            EXPECT_THROW(target = source, std::runtime_error) << copies << " copies";
            // A fresh guard gives the copy constructor its own count, since the assignment above
            // has used up the first one. Both guards end with this block, before the target is
            // examined and the next round assigns values again.
            FailingCopies failingAgain(copies);
            EXPECT_THROW(FragileMap copy(source), std::runtime_error) << copies;
        }
        EXPECT_EQ(target.size(), 1) << copies << " copies";
        EXPECT_EQ(target[5].value, -5) << copies << " copies";
        EXPECT_EQ(Access::shape(target), "5:0") << copies << " copies";
    }
}

// The checks of one random run against std::map. After every step the
// incremental check looks at every node in time proportional to the height;
// the smaller runs also check the whole tree afresh after every insertion, so
// the two checks agree on many shapes.
void agreeWithStdMap(unsigned seed, int steps, int keyRange, bool fullCheckEveryInsertion) {
    // The generator's sequence is fixed by the seed, so a failing step can be reproduced from the
    // seed and step number in the messages.
    std::mt19937 random(seed);
    Map<int, int> map;
    std::map<int, int> expected;
    Access::IncrementalTreeCheck<int, int> check(map);
    for (int step = 0; step < steps; step++) {
        // Keys lie from 0 to keyRange - 1, so keyRange must be positive. A small range makes most
        // steps hit keys that already exist.
        int key = int(random() % keyRange);
        int value = int(random());
        int before = map.size();
        // Must come before the operation, while the tree still has its old shape; fault() is asked
        // once the operation is done.
        check.markPath(key);
        switch (random() % 3) {
            case 0:
                map.put(key, value);
                expected[key] = value;
                break;
            case 1:
                // Indexing inserts a default for an absent key in both containers, so this case
                // can grow them too and they stay in step.
                ASSERT_EQ(map[key], expected[key]) << "step " << step << " key " << key;
                break;
            default:
                ASSERT_EQ(map.containsKey(key), expected.count(key) == 1) << "key " << key;
        }
        ASSERT_EQ(map.size(), int(expected.size())) << "step " << step;
        ASSERT_EQ(check.fault(), "") << "step " << step << " key " << key;
        if (fullCheckEveryInsertion && map.size() > before) {
            ASSERT_EQ(Access::treeFault(map), "") << "step " << step;
        }
    }
    // For runs without the check after every insertion, this is the only time the whole tree is
    // examined.
    ASSERT_EQ(Access::treeFault(map), "");
    std::vector<int> keys;
    for (const auto& entry : expected) {
        keys.push_back(entry.first);
        ASSERT_EQ(map[entry.first], entry.second);
    }
    EXPECT_EQ(keysOf(map), keys);
}

TEST_F(MapTest, AgreesWithStdMap) {
    struct Row {
        unsigned seed;
        int steps;
        int keyRange;
        bool fullCheckEveryInsertion;
    };
    // The first run draws 3000 keys from only 50, so it is nearly all replacements and lookups.
    // The last one is long and leaves out the full check per insertion, whose cost grows with the
    // size of the tree.
    for (const Row& row : {Row{1, 3000, 50, true}, Row{2, 6000, 3000, true},
                           Row{3, 8000, 1000000, true}, Row{4, 300000, 100000, false}}) {
        SCOPED_TRACE("seed " + std::to_string(row.seed));
        // A failed ASSERT returns only from the helper, so the remaining rows still run.
        agreeWithStdMap(row.seed, row.steps, row.keyRange, row.fullCheckEveryInsertion);
    }
}

TEST_F(MapTest, SortedInsertionsStayBalanced) {
    Map<int, int> ascending, descending;
    for (int i = 0; i < 4096; i++) {
        ascending[i] = i;
        descending[-i] = i;
    }
    EXPECT_EQ(Access::treeFault(ascending), "");
    EXPECT_EQ(Access::treeFault(descending), "");
    // The keys 0 to 4094 fill twelve levels exactly, with 2047 in the middle as the root. Key 4095
    // then adds a level on the right, which gives the root balance 1.
    EXPECT_EQ(Access::shape(ascending).substr(0, 7), "2047:1(");
}

TEST_F(SetTest, AddsEachValueOnce) {
    Set<std::string> set;
    for (const char* word : {"pear", "apple", "pear", "fig", "apple"}) set.add(word);
    EXPECT_EQ(set.size(), 3);
    EXPECT_TRUE(set.contains("fig"));
    EXPECT_FALSE(set.contains("plum"));
    std::vector<std::string> walked;
    for (std::string word : set) walked.push_back(word);
    EXPECT_EQ(walked, (std::vector<std::string>{"apple", "fig", "pear"}));
    // The repeated words change nothing. pear, apple and fig arrive in an order that needs a
    // double rotation, which lifts fig to the root.
    EXPECT_EQ(Access::shape(set), "fig:0(apple:0,pear:0)");
    set.clear();
    EXPECT_EQ(set.size(), 0);
    EXPECT_TRUE(set.begin() == set.end());
}

TEST_F(SetTest, AgreesWithStdSet) {
    std::mt19937 random(77);
    Set<int> set;
    std::set<int> expected;
    auto check = Access::incrementalTreeCheck(set);
    for (int step = 0; step < 60000; step++) {
        int value = int(random() % 20000);
        // The path is marked even when nothing is added, so the check also covers steps that leave
        // the tree alone.
        check.markPath(value);
        if (random() % 2 == 0) {
            set.add(value);
            expected.insert(value);
        }
        ASSERT_EQ(check.fault(), "") << "step " << step << " value " << value;
        ASSERT_EQ(set.contains(value), expected.count(value) == 1) << "value " << value;
        // Probes run from -1 to 20000 while values run from 0 to 19999, so both a probe below
        // every value and one above every value can occur.
        int probe = int(random() % 20002) - 1;
        const int* bound = set.lowerBound(probe);
        auto expectedBound = expected.lower_bound(probe);
        // lowerBound gives a null pointer when no value is at or above the probe. Both sides turn
        // that case into -2, which can never be a stored value.
        int boundValue = bound == nullptr ? -2 : *bound;
        int expectedValue = expectedBound == expected.end() ? -2 : *expectedBound;
        ASSERT_EQ(boundValue, expectedValue) << "lower bound of " << probe;
        ASSERT_EQ(set.size(), int(expected.size())) << "step " << step;
    }
    EXPECT_EQ(Access::treeFault(set), "");
    std::vector<int> walked;
    for (int value : set) walked.push_back(value);
    EXPECT_EQ(walked, std::vector<int>(expected.begin(), expected.end()));
}

TEST_F(SetTest, CopiesAndSelfAssignmentKeepTheTreesShape) {
    Set<int> set;
    for (int value : {3, 1, 2}) set.add(value);
    Set<int> copy(set);
    // Adding to the copy must leave the source alone; the last check of this test still finds
    // three nodes in it.
    copy.add(4);
    EXPECT_EQ(Access::shape(copy), "2:1(1:0,3:1(.,4:0))");

    Set<int> assigned;
    // The 9 must be gone after the assignment, which replaces the old tree instead of merging into
    // it.
    assigned.add(9);
    assigned = set;
    EXPECT_EQ(Access::shape(assigned), Access::shape(set));

    Set<int>& same = set;
    set = same;
    EXPECT_EQ(Access::shape(set), "2:0(1:0,3:0)");
}

// Swapping hands over whole trees: both sets keep working afterwards.
TEST_F(SetTest, SwapExchangesTheValues) {
    Set<int> set, other;
    for (int value : {3, 1, 2}) set.add(value);
    other.swap(set);
    EXPECT_EQ(set.size(), 0);
    EXPECT_TRUE(set.begin() == set.end());
    EXPECT_EQ(Access::shape(other), "2:0(1:0,3:0)");
    // Each set now works on the tree it was given: 7 goes into the emptied one and 4 into the one
    // holding 1, 2 and 3. The second swap then brings the larger tree back to the first set.
    set.add(7);
    other.add(4);
    set.swap(other);
    EXPECT_EQ(Access::shape(set), "2:1(1:0,3:1(.,4:0))");
    EXPECT_EQ(Access::shape(other), "7:0");
    EXPECT_EQ(Access::treeFault(set), "");
}

TEST_F(SetTest, AnIteratorAtTheEndReportsTheStacksErrors) {
    Set<int> set;
    // No value was ever added, so the iterator's stack is empty from the start and gives the same
    // messages as for a map.
    Set<int>::iterator end = set.end();
    EXPECT_EQ(errorMessageOf([&] { *end; }), "peek: Attempting to peek at an empty stack");
    EXPECT_EQ(errorMessageOf([&] { ++end; }), "pop: Attempting to pop an empty stack");
}

}  // namespace
