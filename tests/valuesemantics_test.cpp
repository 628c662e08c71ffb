// Copy, assignment and move of every collection, in one typed suite: a copy
// equals its source and goes its own way (a change to either leaves the
// other as it was), assignment replaces what the target held, assigning a
// collection to itself changes nothing, and a move hands the values over
// and leaves the source usable. Each collection's own tests check what is
// particular to it (a vector's room, a tree's shape).
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "collectiontext.h"
#include "map.h"
#include "queue.h"
#include "set.h"
#include "stack.h"
#include "vector.h"

namespace {

// For each collection: a few values (some), another collection to assign
// over (other), a change to its values that a copy sharing its storage
// would show in both (change), and one more value (addOne).
template <typename Collection>
struct Filling;

template <>
struct Filling<Vector<std::string>> {
    static Vector<std::string> some() {
        Vector<std::string> vector;
        for (const char* word : {"a", "b", "c", "d", "e"}) vector.add(word);
        return vector;
    }
    static Vector<std::string> other() { return Vector<std::string>(1, "old"); }
    static void change(Vector<std::string>& vector) { vector[0] = "changed"; }
    static void addOne(Vector<std::string>& vector) { vector.add("new"); }
};

template <>
struct Filling<Stack<std::string>> {
    static Stack<std::string> some() {
        Stack<std::string> stack;
        stack.push("bottom");
        stack.push("top");
        return stack;
    }
    static Stack<std::string> other() {
        Stack<std::string> stack;
        stack.push("old");
        return stack;
    }
    static void change(Stack<std::string>& stack) {
        stack.pop();
        stack.push("changed");
    }
    static void addOne(Stack<std::string>& stack) { stack.push("new"); }
};

// The queue's front is not at the start of its ring.
template <>
struct Filling<Queue<std::string>> {
    static Queue<std::string> some() {
        Queue<std::string> queue;
        for (const char* word : {"a", "b", "c"}) queue.enqueue(word);
        queue.dequeue();
        return queue;
    }
    static Queue<std::string> other() {
        Queue<std::string> queue;
        queue.enqueue("old");
        return queue;
    }
    static void change(Queue<std::string>& queue) {
        queue.dequeue();
        queue.enqueue("changed");
    }
    static void addOne(Queue<std::string>& queue) { queue.enqueue("new"); }
};

template <>
struct Filling<Map<std::string, int>> {
    static Map<std::string, int> some() {
        Map<std::string, int> map;
        for (const char* key : {"m", "c", "x", "a", "e", "z", "b"}) map[key] = int(key[0]);
        return map;
    }
    static Map<std::string, int> other() {
        Map<std::string, int> map;
        map["old"] = 1;
        return map;
    }
    static void change(Map<std::string, int>& map) {
        map["m"] = 0;
        map["q"] = 1;
    }
    static void addOne(Map<std::string, int>& map) { map.put("new", 2); }
};

template <>
struct Filling<Set<int>> {
    static Set<int> some() {
        Set<int> set;
        for (int value : {3, 1, 2}) set.add(value);
        return set;
    }
    static Set<int> other() {
        Set<int> set;
        set.add(9);
        return set;
    }
    static void change(Set<int>& set) { set.add(4); }
    static void addOne(Set<int>& set) { set.add(7); }
};

template <typename Collection>
class ValueSemantics : public testing::Test {
protected:
    using Fill = Filling<Collection>;

    // Checks that a and b are apart: a change to either leaves the other
    // as it was.
    static void expectIndependent(Collection& a, Collection& b) {
        const std::string bBefore = textOf(b);
        Fill::change(a);
        EXPECT_EQ(textOf(b), bBefore) << "a change to one showed in the other";
        EXPECT_FALSE(a == b);
        const std::string aChanged = textOf(a);
        Fill::change(b);
        EXPECT_EQ(textOf(a), aChanged) << "a change to the other showed in the one";
    }
};

using Collections = testing::Types<Vector<std::string>, Stack<std::string>, Queue<std::string>,
                                   Map<std::string, int>, Set<int>>;

class CollectionNames {
public:
    template <typename Collection>
    static std::string GetName(int) {
        if (std::is_same_v<Collection, Vector<std::string>>) return "Vector";
        if (std::is_same_v<Collection, Stack<std::string>>) return "Stack";
        if (std::is_same_v<Collection, Queue<std::string>>) return "Queue";
        if (std::is_same_v<Collection, Map<std::string, int>>) return "Map";
        return "Set";
    }
};

TYPED_TEST_SUITE(ValueSemantics, Collections, CollectionNames);

TYPED_TEST(ValueSemantics, ACopyEqualsItsSourceAndGoesItsOwnWay) {
    TypeParam source = TestFixture::Fill::some();
    const std::string before = textOf(source);
    TypeParam copy(source);
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(textOf(copy), before);
    EXPECT_EQ(copy.size(), source.size());
    TestFixture::expectIndependent(copy, source);
}

TYPED_TEST(ValueSemantics, AssignmentReplacesWhatTheTargetHeldWithAnIndependentCopy) {
    TypeParam source = TestFixture::Fill::some();
    const std::string before = textOf(source);
    TypeParam assigned = TestFixture::Fill::other();
    assigned = source;
    EXPECT_TRUE(assigned == source);
    EXPECT_EQ(textOf(assigned), before) << "the target's old values are gone";
    TestFixture::expectIndependent(assigned, source);
}

TYPED_TEST(ValueSemantics, AssigningToItselfChangesNothing) {
    TypeParam collection = TestFixture::Fill::some();
    const std::string before = textOf(collection);
    TypeParam& same = collection;
    collection = same;
    EXPECT_EQ(textOf(collection), before);
    TestFixture::Fill::addOne(collection);
    EXPECT_EQ(collection.size(), TestFixture::Fill::some().size() + 1);
}

TYPED_TEST(ValueSemantics, AMoveHandsTheValuesOverAndLeavesTheSourceUsable) {
    TypeParam source = TestFixture::Fill::some();
    const std::string before = textOf(source);
    TypeParam moved(std::move(source));
    EXPECT_EQ(textOf(moved), before);
    source.clear();
    TestFixture::Fill::addOne(source);
    EXPECT_EQ(source.size(), 1);
    EXPECT_EQ(textOf(moved), before);

    TypeParam assigned = TestFixture::Fill::other();
    assigned = std::move(moved);
    EXPECT_EQ(textOf(assigned), before);
    moved.clear();
    TestFixture::Fill::addOne(moved);
    EXPECT_EQ(moved.size(), 1);
}

}  // namespace
