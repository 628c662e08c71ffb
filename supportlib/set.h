// set.h - an ordered set of values.
/**
 * @class Set
 * An ordered set of values.
 *
 * A Set<T> holds each distinct value once and walks them in ascending order
 * of T's less-than. It is kept as a Map from T to bool (map.h), so it has the
 * map's balanced tree, its copy rules and its iterator.
 *
 *     Set<string> seen;
 *     seen.add("pear");
 *     seen.add("apple");
 *     seen.add("pear");                    // already there: no change
 *     seen.size();                         // 2
 *     seen.contains("apple");              // true
 *     for (string s : seen) cout << s;     // apple pear
 *     seen.remove("pear");                 // {"apple"}
 *
 * A set can start from a list, be compared with ==, and be written and read
 * with << and >> in the form {1, 2, 3}, with strings in double quotes and
 * nested collections in the same form:
 *
 *     Set<int> odd = {5, 1, 3};
 *     cout << odd << endl;                 // {1, 3, 5}
 *
 * No operation reports an error; an iterator at its end reports as the map's
 * does, and any addition or removal invalidates every iterator of the set. A
 * range-based for walks the set itself, so its body must not add or remove;
 * FOR_EACH (private/foreachpriv.h) walks a copy, so its body may.
 *
 * @see Map, Lexicon, Vector
 */
#ifndef SUPPORTLIB_SET_H
#define SUPPORTLIB_SET_H

#include <initializer_list>
#include <istream>
#include <ostream>

#include "map.h"
#include "private/collectionopsimpl.h"
#include "private/foreachpriv.h"

/// @addtogroup collections
/// @{

template <typename ValueType>
class Set
    : public collections_private::SequenceOperators<Set<ValueType>, collections_private::Adds> {
public:
    class iterator;

    /// An empty set.
    Set() = default;

    /// The distinct values of the list: Set<int> s = {3, 1, 3};
    Set(std::initializer_list<ValueType> values);

    /// The number of distinct values.
    int size() const;

    /// True when the set holds no value.
    bool isEmpty() const;

    /// True when value is in the set.
    bool contains(const ValueType& value) const;

    /// The smallest value that is not less than value, or null when every
    /// value is less. The pointer stays valid until the set changes.
    const ValueType* lowerBound(const ValueType& value) const;

    /// Adds value; a value already present changes nothing.
    void add(const ValueType& value);

    /// Removes value, if it is in the set, and rebalances the tree.
    void remove(const ValueType& value);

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
    // The iterator that a range-based for uses, left out of the reference.
    /// @cond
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
    /// @endcond
};
/// @}

#include "private/setimpl.h"

#endif
