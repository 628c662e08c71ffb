// stack.h - a last-in, first-out stack of values.
/**
 * @class Stack
 * A last-in, first-out stack of values.
 *
 * A Stack<T> keeps copies of the values pushed on it in a Vector: the bottom
 * is index 0 and the top is the last element. Popping or peeking at an empty
 * stack calls error():
 *
 *     Stack<string> s;
 *     s.push("a");
 *     s.push("b");
 *     string top = s.peek();   // "b", still on the stack
 *     s.pop();                 // "b"
 *     s.pop();                 // "a"
 *     s.pop();                 // error: "pop: Attempting to pop an empty stack"
 *
 * A stack can start from a list (its last value on top), be compared with
 * ==, and be written and read with << and >> from the bottom to the top:
 *
 *     Stack<int> s = {1, 2, 3};        // 3 on top
 *     cout << s << endl;               // {1, 2, 3}
 *
 * Copies are deep. A range-based for walks the stack itself from the bottom
 * to the top; FOR_EACH (private/foreachpriv.h) walks a copy in the same order.
 *
 * @see Queue, Vector
 */
#ifndef SUPPORTLIB_STACK_H
#define SUPPORTLIB_STACK_H

#include <initializer_list>
#include <istream>
#include <ostream>

#include "private/collectionopsimpl.h"
#include "private/foreachpriv.h"
#include "vector.h"

/// @addtogroup collections
/// @{

template <typename ValueType>
class Stack
    : public collections_private::SequenceOperators<Stack<ValueType>, collections_private::Pushes> {
public:
    /// Walks the values from the bottom to the top, reading only.
    using iterator = typename Vector<ValueType>::const_iterator;

    /// An empty stack.
    Stack() = default;

    /// The values of the list pushed in order, so that the last is on top.
    Stack(std::initializer_list<ValueType> values);

    /// Puts a copy of value on the top.
    void push(ValueType value);

    /// Removes the top value and returns it.
    /// Calls error("pop: Attempting to pop an empty stack") when the stack is empty.
    ValueType pop();

    /// A copy of the top value, which stays on the stack.
    /// Calls error("peek: Attempting to peek at an empty stack") when the stack is empty.
    ValueType peek() const;

    /// The number of values on the stack.
    int size() const;

    /// True when the stack holds no value.
    bool isEmpty() const;

    /// Removes every value.
    void clear();

    /// The bottom value, for a range-based for.
    iterator begin() const;
    /// Just past the top value.
    iterator end() const;

private:
    Vector<ValueType> elements;
};
/// @}

#include "private/stackimpl.h"

#endif
