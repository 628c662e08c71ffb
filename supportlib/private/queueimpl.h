/*
 * queueimpl.h - the bodies of Queue's members and of its iterator.
 */
#ifndef SUPPORTLIB_PRIVATE_QUEUEIMPL_H
#define SUPPORTLIB_PRIVATE_QUEUEIMPL_H

#include <algorithm>
#include <type_traits>
#include <utility>

// The state that clear() leaves.
template <typename ValueType>
Queue<ValueType>::Queue()
    : ring(kInitialCapacity, ValueType()), count(0), capacity(kInitialCapacity), head(0), tail(0) {}

template <typename ValueType>
Queue<ValueType>::Queue(std::initializer_list<ValueType> values) : Queue() {
    for (const ValueType& value : values) enqueue(value);
}

template <typename ValueType>
inline bool Queue<ValueType>::isEmpty() const {
    return count == 0;
}

template <typename ValueType>
inline int Queue<ValueType>::size() const {
    return count;
}

template <typename ValueType>
inline void Queue<ValueType>::enqueue(ValueType value) {
    if (count >= capacity - 1) expandRingBufferCapacity();
    slotAt(tail) = std::move(value);
    tail = nextSlot(tail);
    count++;
}

template <typename ValueType>
inline ValueType Queue<ValueType>::dequeue() {
    if (count == 0) collections_private::fail("dequeue: Attempting to dequeue an empty queue");
    ValueType value = std::move(slotAt(head));
    head = nextSlot(head);
    count--;
    return value;
}

template <typename ValueType>
inline ValueType Queue<ValueType>::peek() const {
    if (count == 0) collections_private::fail("peek: Attempting to peek at an empty queue");
    return ring.begin()[head];
}

template <typename ValueType>
void Queue<ValueType>::clear() {
    ring = Vector<ValueType>(kInitialCapacity, ValueType());
    capacity = kInitialCapacity;
    head = 0;
    tail = 0;
    count = 0;
}

// The ring is extended to twice its length in place, and the values are
// rotated so that the oldest is in slot 0: the layout that copying them into
// a fresh ring of twice the slots gives, without a second array or a first
// pass writing a default value to every slot. A value type whose swap may
// throw is laid out in a copy of the ring, so that a failure part of the way
// leaves the queue as it was.
template <typename ValueType>
__attribute__((noinline)) void Queue<ValueType>::expandRingBufferCapacity() {
    if constexpr (std::is_nothrow_swappable_v<ValueType>) {
        layOutGrown(ring);
    } else {
        Vector<ValueType> grown(ring);
        layOutGrown(grown);
        ring = std::move(grown);
    }
    head = 0;
    tail = count;
    capacity *= 2;
}

// Extends first: a failed extension leaves the values where head says they are.
template <typename ValueType>
void Queue<ValueType>::layOutGrown(Vector<ValueType>& ring) const {
    ring.extendTo(2 * capacity);
    std::rotate(ring.begin(), ring.begin() + head, ring.begin() + capacity);
}

// head and tail always lie inside the ring, so the slots are read without the
// ring's index test. The index is widened as unsigned: a sign-extending load
// of head or tail right after it was stored misses the processor's fast
// forwarding of stores to loads, which made a steady enqueue and dequeue
// twice as slow.
template <typename ValueType>
inline ValueType& Queue<ValueType>::slotAt(int slot) {
    return ring.begin()[static_cast<unsigned>(slot)];
}

// Equal to (slot + 1) % capacity for every slot of the ring, without a division.
template <typename ValueType>
inline int Queue<ValueType>::nextSlot(int slot) const {
    return slot + 1 == capacity ? 0 : slot + 1;
}

template <typename ValueType>
typename Queue<ValueType>::iterator Queue<ValueType>::begin() const {
    return iterator(this, 0);
}

template <typename ValueType>
typename Queue<ValueType>::iterator Queue<ValueType>::end() const {
    return iterator(this, count);
}

template <typename ValueType>
Queue<ValueType>::iterator::iterator(const Queue* walked, int passed)
    : queue(walked), position(passed) {}

template <typename ValueType>
bool Queue<ValueType>::iterator::operator==(const iterator& other) const {
    return queue == other.queue && position == other.position;
}

template <typename ValueType>
bool Queue<ValueType>::iterator::operator!=(const iterator& other) const {
    return !(*this == other);
}

template <typename ValueType>
typename Queue<ValueType>::iterator& Queue<ValueType>::iterator::operator++() {
    position++;
    return *this;
}

template <typename ValueType>
const ValueType& Queue<ValueType>::iterator::operator*() const {
    return queue->ring[(queue->head + position) % queue->capacity];
}

#endif
