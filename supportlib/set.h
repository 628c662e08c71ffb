/**
 * set.h - an ordered set of values.
 *
 * A Set<T> holds each distinct value once and walks them in ascending order
 * of T's less-than. It is kept as a Map from T to bool (map.h), so it has the
 * map's balanced tree, its copy rules and its iterator. Nothing is removed
 * except by clear().
 *
 *     Set<string> seen;
 *     seen.add("pear");
 *     seen.add("apple");
 *     seen.add("pear");                    // already there: no change
 *     seen.size();                         // 2
 *     seen.contains("apple");              // true
 *     for (string s : seen) cout << s;     // apple pear
 *
 * No operation reports an error; an iterator at its end reports as the map's
 * does. A range-based for walks the set itself, so its body must not add;
 * FOR_EACH (private/foreachpriv.h) walks a copy, so its body may.
 *
 * @file
 * @ingroup collections
 */
#ifndef SUPPORTLIB_SET_H
#define SUPPORTLIB_SET_H

#include "map.h"
#include "private/foreachpriv.h"

/// An ordered set of ValueType, copied deeply.
template <typename ValueType>
class Set {
public:
    class iterator;

    /// An empty set.
    Set() = default;

    /// The number of distinct values.
    int size() const;

    /// True when value is in the set.
    bool contains(const ValueType& value) const;

    /// The smallest value that is not less than value, or null when every
    /// value is less. The pointer stays valid until the set changes.
    const ValueType* lowerBound(const ValueType& value) const;

    /// Adds value; a value already present changes nothing.
    void add(const ValueType& value);

    /// Removes every value; the set stays usable.
    void clear();

    /// Exchanges the values of this set and other without copying any; every
    /// iterator of both sets becomes invalid.
    void swap(Set& other);

    /// The smallest value's position.
    iterator begin() const;
    /// The position after the largest value.
    iterator end() const;

#include "private/setpriv.h"

public:
    /// Walks the values in ascending order; a wrapper of the map's iterator.
    class iterator
        : public collections_private::IteratorTypes<std::input_iterator_tag, ValueType, ValueType> {
    public:
        /// An iterator over no set; give it a value by assignment.
        iterator() = default;

        /// Wraps an iterator of the set's map, taking over its path.
        explicit iterator(typename Map<ValueType, bool>::iterator it);

        /// True when both are at the same position of the same set.
        bool operator==(const iterator& other) const;
        /// The opposite of ==.
        bool operator!=(const iterator& other) const;

        /// Moves to the next value. At the end: error("pop: Attempting to pop an empty stack").
        iterator& operator++();

        /// A copy of the current value. At the end:
        /// error("peek: Attempting to peek at an empty stack").
        ValueType operator*() const;

    private:
        typename Map<ValueType, bool>::iterator mapit;
    };
};

#include "private/setimpl.h"

#endif
