/**
 * vector.h - a growable array whose every index is checked.
 *
 * A Vector<T> holds copies of the values added to it, in index order from
 * 0 to size() - 1. Reading or changing an index outside that range calls
 * error() with a message naming the operation:
 *
 *     Vector<int> v;
 *     v.add(10);
 *     v.add(30);
 *     v.insert(1, 20);         // 10 20 30
 *     v[0] = 5;                // 5 20 30
 *     int last = v.get(2);     // 30
 *     v.remove(0);             // 20 30
 *     v.get(5);                // error: "get: index out of range"
 *
 * The array starts with room for 100 values and doubles whenever it is full;
 * it never shrinks except through clear(). Every slot holds a constructed T,
 * so T needs a default constructor and assignment. Copies are deep.
 *
 * A range-based for walks the vector itself, so its body must not add or
 * remove elements; FOR_EACH (private/foreachpriv.h) walks a copy instead:
 *
 *     for (int& x : v) x *= 2;             // changes the elements in place
 *     FOR_EACH (int x, v) v.add(x);        // visits only the old elements
 *
 * @file
 * @ingroup collections
 */
#ifndef SUPPORTLIB_VECTOR_H
#define SUPPORTLIB_VECTOR_H

#include <cstddef>
#include <memory>

#include "private/foreachpriv.h"

/// A bounds-checked, growable array of ValueType, copied deeply.
template <typename ValueType>
class Vector {
public:
    /// Walks the elements in index order; reading and writing.
    using iterator = ValueType*;
    /// Walks the elements in index order; reading only.
    using const_iterator = const ValueType*;

    /// An empty vector with room for 100 elements.
    Vector();

    /// n copies of value, with room for exactly n elements.
    /// Calls error("Vector: Attempting to create a vector of negative size") when n < 0.
    Vector(int n, ValueType value);

    /// A deep copy of src, with room for 100 elements more than it holds.
    Vector(const Vector& src);

    /// Takes over the elements of src, which is left empty.
    Vector(Vector&& src) noexcept;

    /// Replaces the elements by deep copies of those of src; assigning a
    /// vector to itself does nothing.
    Vector& operator=(const Vector& src);

    /// Replaces the elements by those of src, which is left empty.
    Vector& operator=(Vector&& src) noexcept;

    /// Releases the elements.
    ~Vector();

    /// The number of elements.
    int size() const;

    /// A copy of the element at index.
    /// Calls error("get: index out of range") unless 0 <= index < size().
    ValueType get(int index) const;

    /// The element at index, for reading and writing.
    /// Calls error("Selection index out of range") unless 0 <= index < size().
    ValueType& operator[](int index);

    /// The element at index, for reading.
    /// Calls error("Selection index out of range") unless 0 <= index < size().
    const ValueType& operator[](int index) const;

    /// Inserts value before position index, moving the later elements up;
    /// index == size() appends. Calls error("insert: index out of range")
    /// unless 0 <= index <= size() (a full vector has grown before the test).
    void insert(int index, ValueType value);

    /// Removes the element at index, moving the later elements down.
    /// Calls error("remove: index out of range") unless 0 <= index < size().
    void remove(int index);

    /// Appends value at the end: insert(size(), value).
    void add(ValueType value);

    /// Removes every element and goes back to room for 100 elements.
    void clear();

    /// The first element, for a range-based for or a standard algorithm.
    iterator begin();
    /// Just past the last element.
    iterator end();
    /// The first element, reading only.
    const_iterator begin() const;
    /// Just past the last element, reading only.
    const_iterator end() const;

#include "private/vectorpriv.h"
};

#include "private/vectorimpl.h"

#endif
