// The loop over a collection. The library's headers come first and the
// standard library's (and Qt's, when installed) after them, so that a macro
// of the library that clashed with a name in those headers would break this
// file's build.
#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "map.h"
#include "queue.h"
#include "set.h"
#include "stack.h"
#include "vector.h"

#if defined(SUPPORTLIB_TEST_WITH_QT)
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#endif

#include <gtest/gtest.h>

namespace {

/// An element that counts its live instances, to show that a loop releases its copy.
struct Counted {
    // Both constructors raise this and the destructor lowers it. Copy assignment leaves it alone,
    // since assigning makes no new instance.
    static int live;
    int value;
    Counted(int value = 0) : value(value) { live++; }
    // Written out because an implicit copy constructor would not count, while the destructor would
    // still count down and leave live too low.
    Counted(const Counted& other) : value(other.value) { live++; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { live--; }
    // Orders elements by value, for the Set of Counted in the empty-collection test.
    bool operator<(const Counted& other) const { return value < other.value; }
};
int Counted::live = 0;

// Returns the values 1 to n in order, or an empty vector when n is below 1. The temporaries passed
// to add are gone after each statement, so afterwards only the stored elements count as live.
Vector<Counted> countedVector(int n) {
    Vector<Counted> vector;
    for (int i = 1; i <= n; i++) vector.add(Counted(i));
    return vector;
}

// Collects what FOR_EACH yields from a const collection, so the macro has to work without changing
// its argument. For a map the int is the key.
template <typename Collection>
std::vector<int> walkedByLoop(const Collection& collection) {
    std::vector<int> walked;
    FOR_EACH(int value, collection) walked.push_back(value);
    return walked;
}

// The same walk with the language's own loop, so that a test can hold both to one expected order.
template <typename Collection>
std::vector<int> walkedByRangeFor(const Collection& collection) {
    std::vector<int> walked;
    for (int value : collection) walked.push_back(value);
    return walked;
}

TEST(ForEachTest, WalksEveryCollectionInItsOrder) {
    Vector<int> vector;
    Stack<int> stack;
    Queue<int> queue;
    Set<int> set;
    Map<int, int> map;
    // The order 3, 1, 2 is neither ascending nor descending, so insertion order, its reverse and
    // sorted order all look different. The negated map values show that a walk yields keys: values
    // would come out negative.
    for (int value : {3, 1, 2}) {
        vector.add(value);
        stack.push(value);
        queue.enqueue(value);
        set.add(value);
        map[value] = -value;
    }
    const std::vector<int> inserted = {3, 1, 2}, sorted = {1, 2, 3};
    EXPECT_EQ(walkedByLoop(vector), inserted);
    EXPECT_EQ(walkedByLoop(stack), inserted);
    EXPECT_EQ(walkedByLoop(queue), inserted);
    EXPECT_EQ(walkedByLoop(set), sorted);
    EXPECT_EQ(walkedByLoop(map), sorted);
    EXPECT_EQ(walkedByRangeFor(vector), inserted);
    EXPECT_EQ(walkedByRangeFor(stack), inserted);
    EXPECT_EQ(walkedByRangeFor(queue), inserted);
    EXPECT_EQ(walkedByRangeFor(set), sorted);
    EXPECT_EQ(walkedByRangeFor(map), sorted);
}

TEST(ForEachTest, AnEmptyCollectionRunsNoBodyAndReleasesItsCopy) {
    // Counted before the inner block opens, so that both collections and whatever the loops copied
    // must be gone again at its closing brace.
    int before = Counted::live;
    {
        Vector<Counted> empty;
        int runs = 0;
        // The added 1 makes a wrong run visible even for a default Counted, whose value 0 would
        // leave the sum unchanged.
        FOR_EACH(Counted c, empty) runs += c.value + 1;
        EXPECT_EQ(runs, 0);
        Set<Counted> emptySet;
        FOR_EACH(Counted c, emptySet) runs += c.value + 1;
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(Counted::live, before);
}

TEST(ForEachTest, BreakAndContinue) {
    Vector<int> vector;
    for (int value = 1; value <= 6; value++) vector.add(value);
    std::vector<int> seen;
    // One break must end the whole walk. If it left only some inner loop of the macro, seen would
    // go on to collect 2 and the rest.
    FOR_EACH(int value, vector) {
        seen.push_back(value);
        break;
    }
    EXPECT_EQ(seen, (std::vector<int>{1}));

    seen.clear();
    FOR_EACH(int value, vector) {
        if (value % 2 == 0) continue;
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 5}));

    seen.clear();
    // Traced: 1 is kept, 2 is skipped, 3 and 4 are kept, and 5 ends the walk before 6 is reached.
    FOR_EACH(int value, vector) {
        if (value == 5) break;
        if (value == 2) continue;
        seen.push_back(value);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 4}));
}

// Returns the first value greater than limit, or -1 when there is none. Its use here is to leave
// the loop by a return from inside the body.
int firstAbove(const Vector<Counted>& vector, int limit) {
    FOR_EACH(Counted c, vector) {
        if (c.value > limit) return c.value;
    }
    return -1;
}

TEST(ForEachTest, LeavingTheLoopAnyWayReleasesItsCopy) {
    Vector<Counted> vector = countedVector(5);
    // Taken after the vector is filled, so the baseline includes its five elements and any surplus
    // later is a copy that a loop kept.
    int before = Counted::live;
    EXPECT_EQ(firstAbove(vector, 2), 3);
    EXPECT_EQ(Counted::live, before) << "after return";
    EXPECT_EQ(firstAbove(vector, 9), -1);
    EXPECT_EQ(Counted::live, before) << "after the end";
    EXPECT_THROW(
        {
            FOR_EACH (Counted c, vector) {
                if (c.value == 2) throw std::runtime_error("out");
}
}  // namespace
,
        std::runtime_error);
EXPECT_EQ(Counted::live, before) << "after an exception";
FOR_EACH(Counted c, vector) {
    if (c.value == 1) break;
}
EXPECT_EQ(Counted::live, before) << "after break";
}

TEST(ForEachTest, TheBodyMayChangeTheCollectionWalked) {
    Vector<int> vector;
    for (int value : {1, 2, 3}) vector.add(value);
    std::vector<int> seen;
    // The walk goes over the elements as they were at the start: three passes, although each
    // appends one element and the first overwrites index 0. The vector itself ends with 3 + 3 = 6
    // elements.
    FOR_EACH(int value, vector) {
        seen.push_back(value);
        vector.add(value * 10);
        vector[0] = 99;
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(vector.size(), 6);

    Map<std::string, int> map;
    map["b"] = 1;
    std::vector<std::string> keys;
    // Only "b" is visited. Its single pass adds "bb" and "a", which brings the map to three keys,
    // and "a" would sort before the key being walked.
    FOR_EACH(std::string key, map) {
        keys.push_back(key);
        map[key + key] = 2;
        map["a"] = 3;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"b"}));
    EXPECT_EQ(map.size(), 3);

    Queue<int> queue;
    queue.enqueue(1);
    queue.enqueue(2);
    seen.clear();
    // Each pass removes the front element, so two passes empty the queue while both values are
    // still seen.
    FOR_EACH(int value, queue) {
        seen.push_back(value);
        queue.dequeue();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_TRUE(queue.isEmpty());
}

TEST(ForEachTest, TheVariableHoldsACopy) {
    Vector<std::string> words;
    words.add("a");
    FOR_EACH(std::string word, words) word += "changed";
    EXPECT_EQ(words[0], "a");
}

TEST(ForEachTest, NestedLoopsAndAVariableDeclaredBefore) {
    Set<int> set;
    for (int value : {1, 2, 3}) set.add(value);
    std::vector<int> products;
    // Two loops in one statement, so whatever names the macro declares must not get in each
    // other's way. The outer 1 gives 1, 2, 3, the outer 2 gives 2, 4, 6 and the outer 3 gives 3,
    // 6, 9.
    FOR_EACH(int a, set) { FOR_EACH(int b, set) products.push_back(a * b); }
    EXPECT_EQ(products, (std::vector<int>{1, 2, 3, 2, 4, 6, 3, 6, 9}));

    int last = 0;
    FOR_EACH(last, set) {}
    EXPECT_EQ(last, 0) << "the end of the walk hands a default value to the variable";
    int sum = 0;
    // The sum is 1 + 2 + 3 = 6: the body sees each element once.
    FOR_EACH(last, set) sum += last;
    EXPECT_EQ(sum, 6);
}

TEST(ForEachTest, IfElseAroundALoop) {
    Vector<int> vector;
    vector.add(4);
    int sum = 0;
    // The macro must act as one statement and leave no open if that would capture the else. The
    // first pass adds 4 and the second 100.
    for (bool walk : {true, false}) {
        if (walk)
            FOR_EACH(int value, vector) sum += value;
        else
            sum += 100;
    }
    EXPECT_EQ(sum, 104);
}

/// A collection of the numbers from..to that is none of the library's: it has
/// only what the loop's header asks of a collection.
class Countdown {
public:
    // Offers ==, ++ and * but no !=, so the loop's header can rely on nothing more.
    class iterator {
    public:
        explicit iterator(int at) : at(at) {}
        bool operator==(const iterator& other) const { return at == other.at; }
        iterator& operator++() {
            at--;
            return *this;
        }
        const int& operator*() const { return at; }

    private:
        int at;
    };

    Countdown(int from, int to) : from(from), to(to) {}
    iterator begin() const { return iterator(from); }
    // The walk descends, so the end lies one below the last number: Countdown(3, 1) yields 3, 2, 1
    // and stops at 0.
    iterator end() const { return iterator(to - 1); }

private:
    int from, to;
};

TEST(ForEachTest, AnyCollectionWithTheRightMembersPlugsIn) {
    std::vector<int> seen;
    // The collection is a temporary, so the loop has to keep it, or a copy, for as long as the
    // walk lasts.
    FOR_EACH(int value, Countdown(3, 1)) seen.push_back(value);
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));
    // Begin and end are both at 0 here, so nothing is added and seen keeps its three values.
    FOR_EACH(int value, Countdown(0, 1)) seen.push_back(value);
    EXPECT_EQ(seen.size(), 3u);
}

// Names that a careless macro would have taken over still mean what the
// standard library and Qt say.
TEST(ForEachTest, LeavesOtherHeadersAlone) {
    // A macro named in would break this declaration when the file is built.
    std::istream& in = std::cin;
    EXPECT_EQ(&in, &std::cin);
    std::vector<int> values = {3, 1, 2};
    std::for_each(values.begin(), values.end(), [](int& value) { value *= 2; });
    EXPECT_EQ(values, (std::vector<int>{6, 2, 4}));
#if defined(SUPPORTLIB_TEST_WITH_QT)
    QStringList names = {"b", "a"};
    names.sort();
    EXPECT_EQ(names.join(",").toStdString(), "a,b");
    QMap<QString, int> counts;
    counts.insert("x", 1);
    int total = 0;
    // A range-for over a QMap yields the values, not the keys, so the total is the 1 stored under
    // "x".
    for (int value : counts) total += value;
    EXPECT_EQ(total, 1);
#endif
}

}  // namespace
