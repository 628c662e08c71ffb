/*
 * stackimpl.h - the bodies of Stack's members.
 */
#ifndef SUPPORTLIB_PRIVATE_STACKIMPL_H
#define SUPPORTLIB_PRIVATE_STACKIMPL_H

#include <utility>

template <typename ValueType>
Stack<ValueType>::Stack(std::initializer_list<ValueType> values) : elements(values) {}

template <typename ValueType>
inline void Stack<ValueType>::push(ValueType value) {
    elements.add(std::move(value));
}

// The top value is moved out before its slot is dropped: the slot is no
// longer part of the stack, so its stale contents are never read.
template <typename ValueType>
inline ValueType Stack<ValueType>::pop() {
    if (isEmpty()) collections_private::fail("pop: Attempting to pop an empty stack");
    int top = elements.size() - 1;
    ValueType value = std::move(elements[top]);
    elements.remove(top);
    return value;
}

template <typename ValueType>
inline ValueType Stack<ValueType>::peek() const {
    if (isEmpty()) collections_private::fail("peek: Attempting to peek at an empty stack");
    return elements.get(elements.size() - 1);
}

template <typename ValueType>
inline int Stack<ValueType>::size() const {
    return elements.size();
}

template <typename ValueType>
inline bool Stack<ValueType>::isEmpty() const {
    return size() == 0;
}

template <typename ValueType>
inline void Stack<ValueType>::clear() {
    elements.clear();
}

template <typename ValueType>
inline typename Stack<ValueType>::iterator Stack<ValueType>::begin() const {
    return elements.begin();
}

template <typename ValueType>
inline typename Stack<ValueType>::iterator Stack<ValueType>::end() const {
    return elements.end();
}

#endif
