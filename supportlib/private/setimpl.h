/*
 * setimpl.h - the bodies of Set's members and of its iterator.
 */
#ifndef SUPPORTLIB_PRIVATE_SETIMPL_H
#define SUPPORTLIB_PRIVATE_SETIMPL_H

#include <utility>

/* Each operation is handed to the one map that holds the set's values as keys, so order, lookup
   and uniqueness are the map's doing and the set keeps no state of its own. Iteration wraps the
   map's iterator in the same way. The list constructor goes through add, so a repeated value is
   simply put again. */
template <typename ValueType>
Set<ValueType>::Set(std::initializer_list<ValueType> values) {
    for (const ValueType& value : values) add(value);
}

template <typename ValueType>
inline int Set<ValueType>::size() const {
    return map.size();
}

template <typename ValueType>
inline bool Set<ValueType>::isEmpty() const {
    return map.isEmpty();
}

template <typename ValueType>
inline bool Set<ValueType>::contains(const ValueType& value) const {
    /* Membership is the key's presence; the stored true is not looked at. */
    return map.containsKey(value);
}

template <typename ValueType>
inline const ValueType* Set<ValueType>::lowerBound(const ValueType& value) const {
    /* The map's own pointer is passed on as it is, without copying the value. */
    return map.lowerBound(value);
}

template <typename ValueType>
inline void Set<ValueType>::add(const ValueType& value) {
    map.put(value, true);
}

template <typename ValueType>
inline void Set<ValueType>::remove(const ValueType& value) {
    map.remove(value);
}

template <typename ValueType>
inline void Set<ValueType>::clear() {
    map.clear();
}

template <typename ValueType>
inline void Set<ValueType>::swap(Set& other) {
    map.swap(other.map);
}

template <typename ValueType>
inline typename Set<ValueType>::iterator Set<ValueType>::begin() const {
    return iterator(map.begin());
}

template <typename ValueType>
inline typename Set<ValueType>::iterator Set<ValueType>::end() const {
    return iterator(map.end());
}

template <typename ValueType>
inline Set<ValueType>::iterator::iterator(typename Map<ValueType, bool>::iterator it)
    : mapit(std::move(it)) {}

template <typename ValueType>
inline bool Set<ValueType>::iterator::operator==(const iterator& other) const {
    return mapit == other.mapit;
}

template <typename ValueType>
inline bool Set<ValueType>::iterator::operator!=(const iterator& other) const {
    /* Uses the map iterator's own !=, so that type must supply both comparisons. */
    return mapit != other.mapit;
}

template <typename ValueType>
inline typename Set<ValueType>::iterator& Set<ValueType>::iterator::operator++() {
    ++mapit;
    return *this;
}

template <typename ValueType>
inline ValueType Set<ValueType>::iterator::operator*() const {
    /* The map's iterator yields the key alone, without its bool. It is returned by value, so
       changing the result cannot disturb the set's order. */
    return *mapit;
}

#endif
