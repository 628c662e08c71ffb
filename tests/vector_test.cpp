/*
 * Checks how a Vector sizes its array, refuses bad indexes and comes through copies that fail,
 * then checks the order, emptiness and growth of a Stack. Most tests build a small collection, act
 * on it, and compare its values through the iterators with a std::vector, so iteration is
 * exercised along the way. Room is read through CollectionTestAccess, and refused calls are run
 * inside errorMessageOf, which yields the message to compare. Both suites use the same fixture
 * under two names.
 */
#include "vector.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "catchable.h"
#include "collectiontestaccess.h"
#include "fragile.h"
#include "stack.h"

namespace {

using VectorTest = CatchableErrors;
using StackTest = CatchableErrors;

// Adds the values one at a time, so a short list keeps the default room of 100 rather than an
// exact fit; AssigningToItselfKeepsItsRoom relies on that.
Vector<int> vectorOf(std::initializer_list<int> values) {
    Vector<int> vector;
    for (int value : values) vector.add(value);
    return vector;
}

std::vector<int> contents(const Vector<int>& vector) {
    return std::vector<int>(vector.begin(), vector.end());
}

int capacity(const Vector<int>& vector) { return CollectionTestAccess::capacity(vector); }

// The array grows only when an add finds it full: the 100th add still fits, the 101st doubles the
// room to 200, the 201st to 400 and the 401st to 800. Storing i * 3 rather than i keeps a value
// from being mistaken for its index.
TEST_F(VectorTest, GrowsByDoublingFromAHundredSlots) {
    struct Row {
        int adds;
        int capacity;
    };
    for (const Row& row :
         {Row{0, 100}, Row{100, 100}, Row{101, 200}, Row{200, 200}, Row{201, 400}, Row{401, 800}}) {
        Vector<int> vector;
        for (int i = 0; i < row.adds; i++) vector.add(i * 3);
        EXPECT_EQ(capacity(vector), row.capacity) << row.adds << " adds";
        ASSERT_EQ(vector.size(), row.adds);
        for (int i = 0; i < row.adds; i++) ASSERT_EQ(vector.get(i), i * 3) << "index " << i;
    }
}

TEST_F(VectorTest, FilledConstructorHasExactlyRoomForItsElements) {
    Vector<std::string> filled(3, "x");
    EXPECT_EQ(filled.size(), 3);
    EXPECT_EQ(CollectionTestAccess::capacity(filled), 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(filled.get(i), "x");
    // The three slots are all taken, so this add doubles the room from 3 to 6.
    filled.add("y");
    EXPECT_EQ(CollectionTestAccess::capacity(filled), 6);
    EXPECT_EQ(filled[3], "y");
}

// Doubling a room of 0 gives 0 again, so growth needs a case of its own here. Only the values are
// checked, not the room that is chosen.
TEST_F(VectorTest, GrowsFromNoSlotsAtAll) {
    Vector<int> empty(0, 7);
    EXPECT_EQ(capacity(empty), 0);
    for (int i = 0; i < 5; i++) empty.add(i);
    EXPECT_EQ(contents(empty), (std::vector<int>{0, 1, 2, 3, 4}));

    Vector<int> front(0, 7);
    // Index 0 equals the size, which insert accepts as an append; the second insert then shifts
    // the 1 along, giving 2, 1.
    front.insert(0, 1);
    front.insert(0, 2);
    EXPECT_EQ(contents(front), (std::vector<int>{2, 1}));
}

TEST_F(VectorTest, RefusesANegativeSize) {
    // The last value is the smallest int, written as a subtraction because 2147483648 does not fit
    // in an int before the minus sign applies.
    for (int n : {-1, -100, -2147483647 - 1}) {
        EXPECT_EQ(errorMessageOf([n] { Vector<int> vector(n, 0); }),
                  "Vector: Attempting to create a vector of negative size")
            << n;
    }
}

// With three elements, insert takes 0 to 3 because 3 means the end, so its first bad index is 4.
// The other calls need an existing element and already refuse 3.
TEST_F(VectorTest, BadIndexesAreReportedAndChangeNothing) {
    struct Row {
        std::string call;
        std::function<void(Vector<int>&)> run;
        std::string message;
    };
    const Vector<int>* asConst = nullptr;
    std::vector<Row> rows = {
        {"insert(-1)", [](Vector<int>& v) { v.insert(-1, 9); }, "insert: index out of range"},
        {"insert(4)", [](Vector<int>& v) { v.insert(4, 9); }, "insert: index out of range"},
        {"remove(-1)", [](Vector<int>& v) { v.remove(-1); }, "remove: index out of range"},
        {"remove(3)", [](Vector<int>& v) { v.remove(3); }, "remove: index out of range"},
        {"get(-1)", [](Vector<int>& v) { v.get(-1); }, "get: index out of range"},
        {"get(3)", [](Vector<int>& v) { v.get(3); }, "get: index out of range"},
        {"[-1]", [](Vector<int>& v) { v[-1] = 9; }, "Selection index out of range"},
        {"[3]", [](Vector<int>& v) { v[3] = 9; }, "Selection index out of range"},
        {"const [3]",
         [&asConst](Vector<int>& v) {
             // Indexing through a pointer to const selects the const operator[], which makes its
             // own range check.
             asConst = &v;
             (*asConst)[3];
         },
         "Selection index out of range"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        // A fresh vector for each row keeps damage done by one call from showing up in the next.
        Vector<int> vector = vectorOf({1, 2, 3});
        EXPECT_EQ(errorMessageOf([&] { row.run(vector); }), row.message) << row.call;
        EXPECT_EQ(contents(vector), (std::vector<int>{1, 2, 3})) << row.call;
    }
}

// An empty vector still has slots, so these checks pass only if an index is compared with the size
// and not with the room.
TEST_F(VectorTest, ReadsOfAnEmptyVectorFail) {
    Vector<int> empty;
    EXPECT_EQ(errorMessageOf([&] { empty.get(0); }), "get: index out of range");
    EXPECT_EQ(errorMessageOf([&] { empty[0]; }), "Selection index out of range");
    EXPECT_EQ(errorMessageOf([&] { empty.remove(0); }), "remove: index out of range");
}

// Growth comes before the range check: 100 elements fill the array, so the refused insert at 101
// still leaves room for 200. The size and the elements' count stay at 100.
TEST_F(VectorTest, AFullVectorGrowsBeforeABadInsertFails) {
    Vector<int> vector;
    for (int i = 0; i < 100; i++) vector.add(i);
    EXPECT_EQ(errorMessageOf([&] { vector.insert(101, 0); }), "insert: index out of range");
    EXPECT_EQ(capacity(vector), 200);
    EXPECT_EQ(vector.size(), 100);
}

TEST_F(VectorTest, InsertAndRemoveAtTheEdges) {
    Vector<int> vector = vectorOf({1, 2, 3});
    vector.insert(3, 4);
    vector.insert(0, 0);
    EXPECT_EQ(contents(vector), (std::vector<int>{0, 1, 2, 3, 4}));
    vector.remove(4);
    vector.remove(0);
    EXPECT_EQ(contents(vector), (std::vector<int>{1, 2, 3}));
}

// The values of copies, assignment and moves: valuesemantics_test.cpp.
TEST_F(VectorTest, CopiesHaveRoomForAHundredMore) {
    Vector<std::string> source;
    for (const char* word : {"a", "b", "c", "d", "e"}) source.add(word);
    Vector<std::string> copy(source);
    EXPECT_EQ(CollectionTestAccess::capacity(copy), 105);

    // The target starts with room for 100, so 105 shows that assignment sizes the array from the
    // source's five elements.
    Vector<std::string> assigned;
    assigned.add("old");
    assigned = source;
    EXPECT_EQ(CollectionTestAccess::capacity(assigned), 105);
}

TEST_F(VectorTest, AssigningToItselfKeepsItsRoom) {
    Vector<int> vector = vectorOf({4, 5, 6});
    Vector<int>& same = vector;
    // Copying the three elements as from another vector would leave room for 103, so 100 shows
    // that the array was kept.
    vector = same;
    EXPECT_EQ(capacity(vector), 100);
}

TEST_F(VectorTest, AMovedFromVectorIsEmptyAndUsable) {
    Vector<int> source = vectorOf({1, 2});
    Vector<int> target(std::move(source));
    EXPECT_EQ(contents(target), (std::vector<int>{1, 2}));
    EXPECT_EQ(source.size(), 0);
    source.add(3);
    EXPECT_EQ(contents(source), (std::vector<int>{3}));
}

TEST_F(VectorTest, ClearGoesBackToAHundredSlots) {
    Vector<int> vector;
    for (int i = 0; i < 201; i++) vector.add(i);
    ASSERT_EQ(capacity(vector), 400);
    vector.clear();
    EXPECT_EQ(vector.size(), 0);
    EXPECT_EQ(capacity(vector), 100);
    vector.add(8);
    EXPECT_EQ(vector.get(0), 8);
}

TEST_F(VectorTest, RangeForWritesThroughToTheElements) {
    Vector<int> vector = vectorOf({1, 2, 3});
    for (int& value : vector) value *= 10;
    EXPECT_EQ(contents(vector), (std::vector<int>{10, 20, 30}));
}

// Random inserts, removes, appends and writes, each checked against std::vector.
TEST_F(VectorTest, AgreesWithStdVector) {
    // The fixed seed gives the same sequence on every run, so a failure comes back at the same
    // step.
    std::mt19937 random(2024);
    Vector<int> vector;
    std::vector<int> expected;
    for (int step = 0; step < 20000; step++) {
        int size = int(expected.size());
        int choice = int(random() % 4);
        // Ranges from 0 to size inclusive, as insert allows, and the + 1 avoids a division by zero
        // when empty. Removes and writes fold it with index % size: at size 3, index 3 becomes 0.
        // On an empty vector those two choices do nothing.
        int index = int(random() % (size + 1));
        int value = int(random());
        if (choice == 0) {
            vector.insert(index, value);
            expected.insert(expected.begin() + index, value);
        } else if (choice == 1 && size > 0) {
            vector.remove(index % size);
            expected.erase(expected.begin() + index % size);
        } else if (choice == 2) {
            vector.add(value);
            expected.push_back(value);
        } else if (size > 0) {
            vector[index % size] = value;
            expected[index % size] = value;
        }
        ASSERT_EQ(vector.size(), int(expected.size())) << "step " << step;
        if (!expected.empty()) {
            // Taken from the size after the step. After an insert it is the inserted position
            // itself; the other elements are compared once, at the end.
            int probe = index % int(expected.size());
            ASSERT_EQ(vector.get(probe), expected[probe]) << "step " << step << " index " << probe;
        }
    }
    EXPECT_EQ(contents(vector), expected);
}

std::vector<int> valuesOf(const Vector<Fragile>& vector) {
    std::vector<int> values;
    for (const Fragile& element : vector) values.push_back(element.value);
    return values;
}

// A copy that fails part of the way leaves the vector as it was, with its own
// array (a released array would be read here, and the sanitizers would see it).
TEST_F(VectorTest, AFailedCopyLeavesTheVectorAsItWas) {
    Vector<Fragile> source;
    for (int value = 1; value <= 5; value++) source.add(Fragile(value));
    // The source has five elements, so each of these limits is reached before the copy is
    // complete: at the start, midway and at the last element.
    for (int copies : {0, 2, 4}) {
        Vector<Fragile> target;
        target.add(Fragile(7));
        target.add(Fragile(8));
        {
            // Ends with this block, before the add below needs a working Fragile.
            FailingCopies failing(copies);
            EXPECT_THROW(target = source, std::runtime_error) << copies << " copies";
        }
        EXPECT_EQ(valuesOf(target), (std::vector<int>{7, 8})) << copies << " copies";
        // A finished assignment would have left room for 105.
        EXPECT_EQ(CollectionTestAccess::capacity(target), 100) << copies << " copies";
        target.add(Fragile(9));
        EXPECT_EQ(target.size(), 3);
    }
}

TEST_F(VectorTest, AFailedGrowthLeavesTheVectorAsItWas) {
    Vector<Fragile> vector;
    for (int value = 0; value < 100; value++) vector.add(Fragile(value));
    {
        // The 100 elements fill the array, so the next add must grow it, and a limit of 50 stops
        // that with only part of the elements carried over.
        FailingCopies failing(50);
        EXPECT_THROW(vector.add(Fragile(100)), std::runtime_error);
    }
    EXPECT_EQ(vector.size(), 100);
    EXPECT_EQ(CollectionTestAccess::capacity(vector), 100);
    for (int i = 0; i < 100; i++) ASSERT_EQ(vector[i].value, i);
}

TEST_F(StackTest, PopsInReverseOrderAndReportsEmptiness) {
    Stack<int> stack;
    for (int value : {1, 2, 3}) stack.push(value);
    EXPECT_EQ(stack.pop(), 3);
    EXPECT_EQ(stack.pop(), 2);
    EXPECT_EQ(stack.pop(), 1);
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_EQ(errorMessageOf([&] { stack.pop(); }), "pop: Attempting to pop an empty stack");
    EXPECT_EQ(errorMessageOf([&] { stack.peek(); }), "peek: Attempting to peek at an empty stack");
    // The refused pop must not have lowered the count to -1.
    EXPECT_EQ(stack.size(), 0);
}

TEST_F(StackTest, PeekShowsWhatPopWillTake) {
    Stack<std::string> stack;
    for (const char* word : {"a", "b", "c"}) stack.push(word);
    while (!stack.isEmpty()) {
        int size = stack.size();
        // Held by value, because the pop below removes the element it is compared with.
        std::string top = stack.peek();
        EXPECT_EQ(stack.size(), size);
        EXPECT_EQ(stack.pop(), top);
        EXPECT_EQ(stack.size(), size - 1);
    }
}

TEST_F(StackTest, GrowsPastTheFirstArrayAndClears) {
    Stack<int> stack;
    for (int i = 0; i < 250; i++) stack.push(i);
    EXPECT_EQ(stack.size(), 250);
    // Takes off 50 values and leaves 200, so clear has elements to drop.
    for (int i = 249; i >= 200; i--) ASSERT_EQ(stack.pop(), i);
    stack.clear();
    EXPECT_TRUE(stack.isEmpty());
    stack.push(5);
    EXPECT_EQ(stack.peek(), 5);
}

// The walk runs opposite to popping: 7, pushed first, comes first here but would be popped last.
TEST_F(StackTest, RangeForWalksFromBottomToTop) {
    Stack<int> stack;
    for (int value : {7, 8, 9}) stack.push(value);
    std::vector<int> walked;
    for (int value : stack) walked.push_back(value);
    EXPECT_EQ(walked, (std::vector<int>{7, 8, 9}));
}

}  // namespace
