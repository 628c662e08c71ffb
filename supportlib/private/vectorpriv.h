/*
 * vectorpriv.h - the private members of Vector, included inside its class body.
 *
 * Slots 0 to count - 1 of elements are the vector's values; the slots from
 * count to capacity - 1 hold default or stale values. The array is always
 * allocated, except in a vector that has been moved from, which is empty
 * with no slots.
 */
private:
static constexpr int kInitialCapacity = 100;

ValueType* elements;
int capacity;
int count;

/// Doubles the capacity (an array without slots gets one slot), keeping the elements.
void expandCapacity();

/// Replaces this vector's array by a copy of src's elements with room for 100 more.
void copyInternalData(const Vector& src);

/// A new array of slots default-constructed values.
static ValueType* newArray(int slots);

/// n when it is a valid size; otherwise reports the error.
static int checkedSize(int n);

/// Tests can read the capacity; they define this struct, the library never does.
friend struct CollectionTestAccess;
