/*
 * vectorimpl.h - the bodies of Vector's members, and the failure call shared
 * by the collection templates.
 */
#ifndef SUPPORTLIB_PRIVATE_VECTORIMPL_H
#define SUPPORTLIB_PRIVATE_VECTORIMPL_H

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "error.h"

namespace collections_private {

/// Reports a misuse of a collection through error(). Kept out of line and
/// marked cold so that the checks cost the callers only a compare and a branch.
[[noreturn]] __attribute__((noinline, cold)) inline void fail(const char* message) {
    error(message);
}

/// Moves [first, last) to dest when moving cannot throw, copies otherwise,
/// so that a failure part of the way leaves the source whole.
template <typename ValueType>
void transfer(ValueType* first, ValueType* last, ValueType* dest) {
    if constexpr (std::is_nothrow_move_assignable_v<ValueType>) {
        std::move(first, last, dest);
    } else {
        std::copy(first, last, dest);
    }
}

/// True when an array of ValueType is plain bytes: made without running any
/// code, copied by copying its bytes, aligned as malloc aligns. Such arrays
/// are kept in malloc's memory and grow with realloc, which often extends the
/// block where it lies instead of copying it.
template <typename ValueType>
constexpr bool kPlainBytes =
    alignof(ValueType) <= alignof(std::max_align_t) && std::is_trivial_v<ValueType>;

/// The member types that std::iterator_traits reads, for the collections' iterators.
template <typename Category, typename ValueType, typename Reference>
struct IteratorTypes {
    using iterator_category = Category;
    using value_type = ValueType;
    using difference_type = int;
    using pointer = const ValueType*;
    using reference = Reference;
};

}  // namespace collections_private

template <typename ValueType>
Vector<ValueType>::Vector()
    : elements(newArray(kInitialCapacity)), capacity(kInitialCapacity), count(0) {}

template <typename ValueType>
Vector<ValueType>::Vector(int n, ValueType value)
    : elements(newArray(checkedSize(n))), capacity(n), count(n) {
    std::fill(elements, elements + n, value);
}

template <typename ValueType>
Vector<ValueType>::Vector(std::initializer_list<ValueType> values) : Vector() {
    for (const ValueType& value : values) add(value);
}

template <typename ValueType>
Vector<ValueType>::Vector(const Vector& src) : elements(nullptr), capacity(0), count(0) {
    copyInternalData(src);
}

template <typename ValueType>
Vector<ValueType>::Vector(Vector&& src) noexcept
    : elements(src.elements), capacity(src.capacity), count(src.count) {
    src.elements = nullptr;
    src.capacity = 0;
    src.count = 0;
}

template <typename ValueType>
Vector<ValueType>& Vector<ValueType>::operator=(const Vector& src) {
    if (this != &src) copyInternalData(src);
    return *this;
}

template <typename ValueType>
Vector<ValueType>& Vector<ValueType>::operator=(Vector&& src) noexcept {
    if (this != &src) {
        releaseArray(elements);
        elements = std::exchange(src.elements, nullptr);
        capacity = std::exchange(src.capacity, 0);
        count = std::exchange(src.count, 0);
    }
    return *this;
}

template <typename ValueType>
Vector<ValueType>::~Vector() {
    releaseArray(elements);
}

template <typename ValueType>
inline int Vector<ValueType>::size() const {
    return count;
}

template <typename ValueType>
inline bool Vector<ValueType>::isEmpty() const {
    return count == 0;
}

template <typename ValueType>
inline ValueType Vector<ValueType>::get(int index) const {
    if (index < 0 || index >= count) collections_private::fail("get: index out of range");
    return elements[index];
}

template <typename ValueType>
inline ValueType& Vector<ValueType>::operator[](int index) {
    if (index < 0 || index >= count) collections_private::fail("Selection index out of range");
    return elements[index];
}

template <typename ValueType>
inline const ValueType& Vector<ValueType>::operator[](int index) const {
    if (index < 0 || index >= count) collections_private::fail("Selection index out of range");
    return elements[index];
}

template <typename ValueType>
inline void Vector<ValueType>::set(int index, ValueType value) {
    if (index < 0 || index >= count) collections_private::fail("set: index out of range");
    elements[index] = std::move(value);
}

template <typename ValueType>
void Vector<ValueType>::insert(int index, ValueType value) {
    if (count == capacity) expandCapacity();
    if (index < 0 || index > count) collections_private::fail("insert: index out of range");
    std::move_backward(elements + index, elements + count, elements + count + 1);
    elements[index] = std::move(value);
    count++;
}

template <typename ValueType>
inline void Vector<ValueType>::remove(int index) {
    if (index < 0 || index >= count) collections_private::fail("remove: index out of range");
    if (index + 1 < count) std::move(elements + index + 1, elements + count, elements + index);
    count--;
}

// The same steps as insert(count, value), whose index test cannot fail here.
template <typename ValueType>
inline void Vector<ValueType>::add(ValueType value) {
    if (count == capacity) expandCapacity();
    elements[count] = std::move(value);
    count++;
}

template <typename ValueType>
void Vector<ValueType>::extendTo(int slotCount) {
    while (capacity < slotCount) expandCapacity();
    std::fill(elements + count, elements + slotCount, ValueType());
    count = slotCount;
}

template <typename ValueType>
void Vector<ValueType>::clear() {
    ValueType* fresh = newArray(kInitialCapacity);
    releaseArray(elements);
    elements = fresh;
    capacity = kInitialCapacity;
    count = 0;
}

template <typename ValueType>
typename Vector<ValueType>::iterator Vector<ValueType>::begin() {
    return elements;
}

template <typename ValueType>
typename Vector<ValueType>::iterator Vector<ValueType>::end() {
    return elements + count;
}

template <typename ValueType>
typename Vector<ValueType>::const_iterator Vector<ValueType>::begin() const {
    return elements;
}

template <typename ValueType>
typename Vector<ValueType>::const_iterator Vector<ValueType>::end() const {
    return elements + count;
}

// Kept out of line so that the callers' fast paths stay small enough to inline.
template <typename ValueType>
__attribute__((noinline)) void Vector<ValueType>::expandCapacity() {
    int grown = capacity == 0 ? 1 : 2 * capacity;
    if constexpr (collections_private::kPlainBytes<ValueType>) {
        void* array = std::realloc(elements, bytes(grown));
        if (array == nullptr) throw std::bad_alloc();
        elements = static_cast<ValueType*>(array);
    } else {
        OwnedArray array(newArray(grown));
        collections_private::transfer(elements, elements + count, array.get());
        releaseArray(elements);
        elements = array.release();
    }
    capacity = grown;
}

// The new array is complete before the old one goes, so a failed allocation
// or element copy leaves this vector as it was.
template <typename ValueType>
void Vector<ValueType>::copyInternalData(const Vector& src) {
    int grown = src.count + kInitialCapacity;
    OwnedArray array(newArray(grown));
    std::copy(src.elements, src.elements + src.count, array.get());
    releaseArray(elements);
    elements = array.release();
    capacity = grown;
    count = src.count;
}

template <typename ValueType>
ValueType* Vector<ValueType>::newArray(int slotCount) {
    if constexpr (collections_private::kPlainBytes<ValueType>) {
        void* array = std::malloc(bytes(slotCount));
        if (array == nullptr) throw std::bad_alloc();
        return static_cast<ValueType*>(array);
    } else {
        return new ValueType[static_cast<std::size_t>(slotCount)];
    }
}

template <typename ValueType>
void Vector<ValueType>::releaseArray(ValueType* array) {
    if constexpr (collections_private::kPlainBytes<ValueType>) {
        std::free(array);
    } else {
        delete[] array;
    }
}

template <typename ValueType>
void Vector<ValueType>::ArrayRelease::operator()(ValueType* array) const {
    releaseArray(array);
}

// At least one byte, so that an array of no slots is an allocation too.
template <typename ValueType>
std::size_t Vector<ValueType>::bytes(int slotCount) {
    return std::max<std::size_t>(static_cast<std::size_t>(slotCount) * sizeof(ValueType), 1);
}

template <typename ValueType>
int Vector<ValueType>::checkedSize(int n) {
    if (n < 0) collections_private::fail("Vector: Attempting to create a vector of negative size");
    return n;
}

#endif
