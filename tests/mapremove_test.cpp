// Removal from Map and Set: the shapes that the rebalancing leaves, and runs
// of random operations against std::map and std::set with the whole tree
// checked after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catchable.h"
#include "collectiontestaccess.h"
#include "map.h"
#include "set.h"

namespace {

using MapRemoveTest = CatchableErrors;
using Access = CollectionTestAccess;

TEST_F(MapRemoveTest, RemovalLeavesTheRebalancedShapes) {
    struct Row {
        std::vector<int> inserted;
        int removed;
        std::string shape;
    };
    const std::vector<int> full = {1, 2, 3, 4, 5, 6, 7};
    const std::vector<int> fifteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (const Row& row : {
             // a leaf, a node with one child, and the root with two children
             Row{full, 1, "4:0(2:1(.,3:0),6:0(5:0,7:0))"},
             Row{{2, 1, 3, 4}, 3, "2:0(1:0,4:0)"},
             Row{full, 4, "5:0(2:0(1:0,3:0),6:1(.,7:0))"},
             // the successor is the right child itself, or two levels below it
             Row{full, 6, "4:0(2:0(1:0,3:0),7:-1(5:0,.))"},
             Row{fifteen, 8,
                 "9:0(4:0(2:0(1:0,3:0),6:0(5:0,7:0)),12:0(10:1(.,11:0),14:0(13:0,15:0)))"},
             // the heavy side's child is in balance: one rotation, height kept
             Row{{2, 1, 4, 3, 5}, 1, "4:-1(2:1(.,3:0),5:0)"},
             Row{{4, 2, 5, 1, 3}, 5, "2:1(1:0,4:-1(3:0,.))"},
             // the heavy side's child leans the same way: one rotation
             Row{{2, 1, 3, 4}, 1, "3:0(2:0,4:0)"},
             // it leans the other way: the double rotation
             Row{{3, 1, 4, 2}, 4, "2:0(1:0,3:0)"},
             Row{{2, 1, 4, 3}, 1, "3:0(2:0,4:0)"},
             // a key that is not there
             Row{{2, 1, 3}, 9, "2:0(1:0,3:0)"},
             Row{{}, 1, "."},
             Row{{1}, 1, "."},
         }) {
        SCOPED_TRACE("insert " + testing::PrintToString(row.inserted) + " remove " +
                     std::to_string(row.removed));
        Map<int, int> map;
        for (int key : row.inserted) map[key] = key;
        map.remove(row.removed);
        EXPECT_EQ(Access::shape(map), row.shape);
        EXPECT_EQ(Access::treeFault(map), "");
        EXPECT_FALSE(map.containsKey(row.removed));
    }
}

// A removal whose loss of height goes up two levels, rotating at both: the
// smallest tree of height 5 loses a node on its lighter side, which rotates
// there and then at the root.
TEST_F(MapRemoveTest, RebalancingGoesUpAsLongAsSubtreesShrink) {
    Map<int, int> map;
    for (int key : {8, 5, 11, 3, 7, 10, 12, 2, 4, 6, 9, 1}) map[key] = key;
    ASSERT_EQ(Access::shape(map),
              "8:-1(5:-1(3:-1(2:-1(1:0,.),4:0),7:-1(6:0,.)),11:-1(10:-1(9:0,.),12:0))");
    map.remove(12);
    EXPECT_EQ(Access::shape(map), "5:0(3:-1(2:-1(1:0,.),4:0),8:0(7:-1(6:0,.),10:0(9:0,11:0)))");
    EXPECT_EQ(Access::treeFault(map), "");
}

// One random run against std::map: puts, removals, gets and lookups, with the
// whole tree checked afresh after every step.
void agreeWithStdMap(unsigned seed, int steps, int keyRange) {
    std::mt19937 random(seed);
    Map<int, int> map;
    std::map<int, int> expected;
    for (int step = 0; step < steps; step++) {
        SCOPED_TRACE("step " + std::to_string(step));
        int key = int(random() % unsigned(keyRange));
        switch (random() % 5) {
            case 0:
            case 1:
                map.put(key, step);
                expected[key] = step;
                break;
            case 2:
            case 3:
                map.remove(key);
                expected.erase(key);
                break;
            default:
                ASSERT_EQ(map.containsKey(key), expected.count(key) == 1) << "key " << key;
                if (expected.count(key) == 1) {
                    ASSERT_EQ(map.get(key), expected[key]);
                }
        }
        ASSERT_EQ(map.size(), int(expected.size()));
        ASSERT_EQ(Access::treeFault(map), "") << "key " << key;
    }
    std::vector<int> keys, walked;
    for (const auto& entry : expected) {
        keys.push_back(entry.first);
        ASSERT_EQ(map.get(entry.first), entry.second);
    }
    for (int key : map) walked.push_back(key);
    EXPECT_EQ(walked, keys);
}

TEST_F(MapRemoveTest, AgreesWithStdMap) {
    struct Row {
        unsigned seed;
        int steps;
        int keyRange;
    };
    for (const Row& row :
         {Row{11, 20000, 40}, Row{12, 20000, 600}, Row{13, 8000, 5000}, Row{14, 4000, 1000000}}) {
        SCOPED_TRACE("seed " + std::to_string(row.seed));
        agreeWithStdMap(row.seed, row.steps, row.keyRange);
    }
}

// Emptying a large tree in several orders: it stays balanced all the way down
// and can be filled again afterwards.
TEST_F(MapRemoveTest, EmptyingAndRefilling) {
    const int n = 3000;
    std::vector<int> ascending, descending, shuffled;
    for (int i = 0; i < n; i++) ascending.push_back(i);
    descending.assign(ascending.rbegin(), ascending.rend());
    shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    for (const std::vector<int>* order : {&ascending, &descending, &shuffled}) {
        Map<int, std::string> map;
        for (int key : shuffled) map[key] = std::to_string(key);
        for (int i = 0; i < n; i++) {
            map.remove((*order)[size_t(i)]);
            if (i % 97 == 0) {
                ASSERT_EQ(Access::treeFault(map), "") << i << " removed";
            }
        }
        EXPECT_TRUE(map.isEmpty());
        EXPECT_EQ(Access::shape(map), ".");
        EXPECT_TRUE(map.begin() == map.end());
        map[1] = "one";
        EXPECT_EQ(map.get(1), "one");
    }
}

// Iterators made after a removal walk what is left; a FOR_EACH body may
// remove, since the loop walks a copy.
TEST_F(MapRemoveTest, WalksAfterRemovalAndWhileRemovingInForEach) {
    Map<std::string, int> map = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    map.remove("b");
    std::vector<std::string> walked;
    for (std::string key : map) walked.push_back(key);
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "c", "d"}));
    walked.clear();
    FOR_EACH(std::string key, map) {
        walked.push_back(key);
        map.remove(key);
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(map.isEmpty());
}

TEST_F(MapRemoveTest, SetAgreesWithStdSet) {
    std::mt19937 random(21);
    Set<int> set;
    std::set<int> expected;
    for (int step = 0; step < 30000; step++) {
        int value = int(random() % 800);
        if (random() % 2 == 0) {
            set.add(value);
            expected.insert(value);
        } else {
            set.remove(value);
            expected.erase(value);
        }
        ASSERT_EQ(set.contains(value), expected.count(value) == 1) << "step " << step;
        ASSERT_EQ(set.size(), int(expected.size())) << "step " << step;
        ASSERT_EQ(Access::treeFault(set), "") << "step " << step;
    }
    std::vector<int> walked;
    for (int value : set) walked.push_back(value);
    EXPECT_EQ(walked, std::vector<int>(expected.begin(), expected.end()));
}

}  // namespace
