/*
 * Checks a ring-buffer queue for first-in, first-out order, for its growth from 10 slots, and for
 * its state after a refused dequeue or a failed copy. The cases work through the queue's public
 * calls and use the test access class only to see the size of the ring. Expected contents are
 * integer ranges or a std::deque given the same operations. Draining compares contents and order
 * in one go but empties the queue, so size and capacity are checked before it.
 */
#include "queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "catchable.h"
#include "collectiontestaccess.h"
#include "fragile.h"

namespace {

using QueueTest = CatchableErrors;
using Access = CollectionTestAccess;

// The queue is passed by reference and ends up empty. An empty queue gives an empty vector without
// a call to dequeue(), which would be an error.
std::vector<int> drain(Queue<int>& queue) {
    std::vector<int> values;
    while (!queue.isEmpty()) values.push_back(queue.dequeue());
    return values;
}

// Both ends are included, and a last below first gives an empty vector: the row with no enqueues
// expects range(1, 0).
std::vector<int> range(int first, int last) {
    std::vector<int> values;
    for (int value = first; value <= last; value++) values.push_back(value);
    return values;
}

TEST_F(QueueTest, RingGrowsWhenOnlyOneSlotIsLeft) {
    struct Row {
        int enqueues;
        int capacity;
    };
    // One slot stays free, so 10 slots hold 9 values and the tenth enqueue doubles the ring to 20;
    // the 20th makes it 40 and the 40th makes it 80. The rows sit on both sides of each doubling.
    for (const Row& row : {Row{0, 10}, Row{9, 10}, Row{10, 20}, Row{19, 20}, Row{20, 40},
                           Row{39, 40}, Row{40, 80}}) {
        SCOPED_TRACE(row.enqueues);
        Queue<int> queue;
        for (int value = 1; value <= row.enqueues; value++) queue.enqueue(value);
        EXPECT_EQ(Access::capacity(queue), row.capacity) << row.enqueues << " enqueues";
        EXPECT_EQ(Access::ringLength(queue), row.capacity) << row.enqueues << " enqueues";
        EXPECT_EQ(queue.size(), row.enqueues);
        EXPECT_EQ(drain(queue), range(1, row.enqueues)) << row.enqueues << " enqueues";
    }
}

TEST_F(QueueTest, KeepsOrderAcrossTheWrap) {
    Queue<int> queue;
    for (int value = 1; value <= 9; value++) queue.enqueue(value);
    for (int value = 1; value <= 5; value++) EXPECT_EQ(queue.dequeue(), value);
    // 6 to 9 are left in slots 5 to 8. The next five values take slot 9 and then slots 0 to 3,
    // which makes 9 values, the most that fit without growth.
    for (int value = 10; value <= 14; value++) queue.enqueue(value);
    EXPECT_EQ(Access::capacity(queue), 10);
    EXPECT_EQ(drain(queue), range(6, 14));
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(QueueTest, GrowingAWrappedRingKeepsOrder) {
    Queue<int> queue;
    for (int value = 1; value <= 9; value++) queue.enqueue(value);
    for (int value = 1; value <= 7; value++) queue.dequeue();
    // 8 and 9 are left, so 10 to 16 fill the ring past its end and 17 forces a growth while the
    // values are wrapped. 27 forces the next one, since 20 slots hold 19 values.
    for (int value = 10; value <= 30; value++) queue.enqueue(value);
    std::vector<int> expected = {8, 9};
    for (int value : range(10, 30)) expected.push_back(value);
    EXPECT_EQ(drain(queue), expected);
}

TEST_F(QueueTest, DequeueOfAnEmptyQueueFailsAndChangesNothing) {
    Queue<int> queue;
    EXPECT_EQ(errorMessageOf([&] { queue.dequeue(); }),
              "dequeue: Attempting to dequeue an empty queue");
    // The second failure comes after the queue has been used, when its start is no longer at the
    // first slot. The enqueue at the end shows that neither failure moved anything.
    queue.enqueue(1);
    queue.dequeue();
    EXPECT_EQ(errorMessageOf([&] { queue.dequeue(); }),
              "dequeue: Attempting to dequeue an empty queue");
    EXPECT_TRUE(queue.isEmpty());
    queue.enqueue(2);
    EXPECT_EQ(queue.dequeue(), 2);
}

TEST_F(QueueTest, ClearGoesBackToTenSlots) {
    Queue<int> queue;
    for (int value = 0; value < 50; value++) queue.enqueue(value);
    queue.clear();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(Access::capacity(queue), 10);
    // Nine values are the most that 10 slots hold, so this also shows that no slot is still taken
    // by the 50 values from before.
    for (int value = 1; value <= 9; value++) queue.enqueue(value);
    EXPECT_EQ(Access::capacity(queue), 10);
    EXPECT_EQ(drain(queue), range(1, 9));
}

// The ring is full and wrapped (its oldest value is in slot 5) when the tenth
// value comes; a copy failing at any point of the growth leaves the values,
// their order and the ring as they were.
TEST_F(QueueTest, AFailedGrowthLeavesTheQueueAsItWas) {
    for (int copies : {0, 9, 10, 19, 20, 27, 34}) {
        Queue<Fragile> queue;
        for (int value = 1; value <= 14; value++) {
            // Each of the first five values leaves right after it comes, so the size stays within
            // 9 and the ring does not grow while its start moves on.
            queue.enqueue(Fragile(value));
            if (value <= 5) queue.dequeue();
        }
        {
            // The block ends the life of this object before the second enqueue of 15, which has to
            // succeed.
            FailingCopies failing(copies);
            EXPECT_THROW(queue.enqueue(Fragile(15)), std::runtime_error) << copies << " copies";
        }
        EXPECT_EQ(Access::capacity(queue), 10) << copies << " copies";
        queue.enqueue(Fragile(15));
        std::vector<int> values;
        while (!queue.isEmpty()) values.push_back(queue.dequeue().value);
        EXPECT_EQ(values, range(6, 15)) << copies << " copies";
    }
}

// Strings are rotated in the ring itself; the order survives growths of a
// ring wrapped at every position.
TEST_F(QueueTest, GrowingAWrappedRingOfStringsKeepsOrder) {
    for (int dequeued = 0; dequeued <= 9; dequeued++) {
        Queue<std::string> queue;
        std::deque<std::string> expected;
        // The first values are dequeued as they come, so 9 values remain and the oldest sits in
        // slot number dequeued. The 30 that follow make 39, passing through growths to 20 and 40
        // slots.
        for (int value = 0; value < 9 + dequeued; value++) {
            queue.enqueue("value " + std::to_string(value));
            expected.push_back("value " + std::to_string(value));
            if (value < dequeued) {
                queue.dequeue();
                expected.pop_front();
            }
        }
        for (int value = 100; value < 130; value++) {
            queue.enqueue("value " + std::to_string(value));
            expected.push_back("value " + std::to_string(value));
        }
        std::vector<std::string> values;
        while (!queue.isEmpty()) values.push_back(queue.dequeue());
        EXPECT_EQ(values, std::vector<std::string>(expected.begin(), expected.end()))
            << dequeued << " dequeued first";
    }
}

// Phases that mostly enqueue and phases that mostly dequeue, so the ring
// wraps many times at every size it grows to.
TEST_F(QueueTest, AgreesWithStdDeque) {
    std::mt19937 random(99);
    Queue<int> queue;
    std::deque<int> expected;
    int next = 0;
    for (int phase = 0; phase < 60; phase++) {
        // Of 2000 steps, 70 % enqueues add about 800 values and 35 % take away about 600, so each
        // pair of phases leaves some 200 more.
        unsigned enqueueShare = phase % 2 == 0 ? 70 : 35;
        for (int step = 0; step < 2000; step++) {
            if (random() % 100 < enqueueShare) {
                queue.enqueue(next);
                expected.push_back(next++);
            } else if (!expected.empty()) {
                ASSERT_EQ(queue.dequeue(), expected.front()) << "phase " << phase;
                expected.pop_front();
            }
            ASSERT_EQ(queue.size(), int(expected.size())) << "phase " << phase;
        }
        std::vector<int> walked;
        // Walking the queue must not change it, as the next phase goes on with the same values.
        for (int value : queue) walked.push_back(value);
        ASSERT_EQ(walked, std::vector<int>(expected.begin(), expected.end())) << "phase " << phase;
    }
    EXPECT_GT(Access::capacity(queue), 1000);
}

}  // namespace
