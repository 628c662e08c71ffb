// vector.h - a growable array whose every index is checked.
/**
 * @class Vector
 * A growable array whose every index is checked.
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
 * A vector can start from a list, be compared with ==, and be written and
 * read with << and >> in the form {1, 2, 3}, with strings in double quotes
 * and nested collections in the same form:
 *
 *     Vector<int> primes = {2, 3, 5};
 *     primes.set(0, 7);                    // 7 3 5
 *     cout << primes << endl;              // {7, 3, 5}
 *     if (primes == Vector<int>{7, 3, 5}) cout << "equal" << endl;
 *     Vector<Vector<string>> pairs;
 *     cin >> pairs;                        // reads {{"a", "b"}, {"c", "d"}}
 *
 * A list in braces is always the list: Vector<int>{3, 1} holds 3 and 1,
 * Vector<int>(3, 1) three 1s. On text of another form >> sets the stream's
 * failbit and leaves the vector as it was. The operators are those of
 * collections_private::SequenceOperators (private/collectionopsimpl.h),
 * shared with Stack, Queue and Set.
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
 * @see Stack, Queue, Map, Set
 */
#ifndef SUPPORTLIB_VECTOR_H
#define SUPPORTLIB_VECTOR_H

#include <cstddef>
#include <initializer_list>
#include <istream>
#include <memory>
#include <ostream>

#include "private/collectionopsimpl.h"
#include "private/foreachpriv.h"

/// @addtogroup collections
/// @{

template <typename ValueType>
class Vector
    : public collections_private::SequenceOperators<Vector<ValueType>, collections_private::Adds> {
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

    /// The values of the list in order, with room for 100 elements or more:
    /// Vector<string> words = {"to", "be"};
    Vector(std::initializer_list<ValueType> values);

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

    /// True when the vector holds no element.
    bool isEmpty() const;

    /// A copy of the element at index.
    /// Calls error("get: index out of range") unless 0 <= index < size().
    ValueType get(int index) const;

    /// The element at index, for reading and writing.
    /// Calls error("Selection index out of range") unless 0 <= index < size().
    ValueType& operator[](int index);

    /// The element at index, for reading.
    /// Calls error("Selection index out of range") unless 0 <= index < size().
    const ValueType& operator[](int index) const;

    /// Replaces the element at index by value.
    /// Calls error("set: index out of range") unless 0 <= index < size().
    void set(int index, ValueType value);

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
/// @}

#include "private/vectorimpl.h"

#endif
