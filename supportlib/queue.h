// queue.h - a first-in, first-out queue of values.
/**
 * @class Queue
 * A first-in, first-out queue of values.
 *
 * A Queue<T> keeps copies of the values enqueued, in a ring buffer that starts
 * with 10 slots and doubles whenever only one slot is left free; it shrinks
 * only through clear(). Dequeuing from an empty queue calls error():
 *
 *     Queue<int> q;
 *     q.enqueue(1);
 *     q.enqueue(2);
 *     q.dequeue();        // 1
 *     q.dequeue();        // 2
 *     q.isEmpty();        // true
 *     q.dequeue();        // error: "dequeue: Attempting to dequeue an empty queue"
 *
 * peek() reads the front value without removing it. A queue can start from a
 * list (its first value at the front), be compared with ==, and be written
 * and read with << and >> from the front to the back:
 *
 *     Queue<string> line = {"Ada", "Alan"};
 *     line.peek();                     // "Ada", still in the queue
 *     cout << line << endl;            // {"Ada", "Alan"}
 *
 * Copies are deep. A range-based for walks the queue itself from the oldest
 * value to the newest, so its body must not enqueue or dequeue; FOR_EACH
 * (private/foreachpriv.h) walks a copy in the same order.
 *
 * @see Stack, Vector
 */
#ifndef SUPPORTLIB_QUEUE_H
#define SUPPORTLIB_QUEUE_H

#include <initializer_list>
#include <istream>
#include <ostream>

#include "private/collectionopsimpl.h"
#include "private/foreachpriv.h"
#include "vector.h"

/// @addtogroup collections
/// @{

template <typename ValueType>
class Queue : public collections_private::SequenceOperators<Queue<ValueType>,
                                                            collections_private::Enqueues> {
public:
    class iterator;

    /// An empty queue with a ring of 10 slots.
    Queue();

    /// The values of the list enqueued in order, so that the first is at the front.
    Queue(std::initializer_list<ValueType> values);

    /// A deep copy of src, with the same ring layout.
    Queue(const Queue& src) = default;

    /// Replaces the values by deep copies of those of src; assigning a queue
    /// to itself does nothing.
    Queue& operator=(const Queue& src) = default;

    /// True when the queue holds no value.
    bool isEmpty() const;

    /// The number of values in the queue.
    int size() const;

    /// Puts a copy of value at the back, growing the ring first when it is full.
    void enqueue(ValueType value);

    /// Removes the value at the front and returns it.
    /// Calls error("dequeue: Attempting to dequeue an empty queue") when the queue is empty.
    ValueType dequeue();

    /// A copy of the value at the front, which stays in the queue.
    /// Calls error("peek: Attempting to peek at an empty queue") when the queue is empty.
    ValueType peek() const;

    /// Removes every value and goes back to a ring of 10 slots.
    void clear();

    /// The oldest value's position, for a range-based for.
    iterator begin() const;
    /// The position after the newest value.
    iterator end() const;

    // The iterator that a range-based for uses, left out of the reference.
    /// @cond
    /// Walks the values from the oldest to the newest, reading only.
    class iterator : public collections_private::IteratorTypes<std::forward_iterator_tag, ValueType,
                                                               const ValueType&> {
    public:
        /// An iterator over no queue; give it a value by assignment.
        iterator() = default;

        /// True when both are at the same position of the same queue.
        bool operator==(const iterator& other) const;
        /// The opposite of ==.
        bool operator!=(const iterator& other) const;

        /// Moves to the next value.
        iterator& operator++();

        /// The current value.
        const ValueType& operator*() const;

    private:
        friend class Queue;
        iterator(const Queue* walked, int passed);

        const Queue* queue = nullptr;
        /// Values already passed, 0 to count.
        int position = 0;
    };
    /// @endcond

private:
    static constexpr int kInitialCapacity = 10;

    Vector<ValueType> ring;
    int count;
    int capacity;
    int head;
    int tail;

    /// Doubles the ring, laying the values out oldest first from slot 0.
    void expandRingBufferCapacity();

    /// Extends ring, laid out like this queue's, to twice the capacity and
    /// rotates the values so that the oldest is in slot 0.
    void layOutGrown(Vector<ValueType>& ring) const;

    /// The value in slot, one of the ring's slots.
    ValueType& slotAt(int slot);

    /// The slot after slot, wrapping round the ring.
    int nextSlot(int slot) const;

    /// Tests can read the capacity; they define this struct, the library never does.
    friend struct CollectionTestAccess;
};
/// @}

#include "private/queueimpl.h"

#endif
