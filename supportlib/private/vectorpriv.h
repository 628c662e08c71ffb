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

/// A new array of slotCount default-constructed values.
static ValueType* newArray(int slotCount);

/// Releases an array made by newArray; null is allowed.
static void releaseArray(ValueType* array);

/// Releases an array made by newArray, for a std::unique_ptr.
struct ArrayRelease {
    void operator()(ValueType* array) const;
};

/// An array made by newArray, released unless it is taken over.
using OwnedArray = std::unique_ptr<ValueType[], ArrayRelease>;

/// The bytes that malloc gives an array of slotCount plain values.
static std::size_t bytes(int slotCount);

/// n when it is a valid size; otherwise reports the error.
static int checkedSize(int n);

/// Appends default values until the vector has slotCount elements, growing as
/// add would; the queue extends its ring with it.
void extendTo(int slotCount);
template <typename>
friend class Queue;

/// Tests can read the capacity; they define this struct, the library never does.
friend struct CollectionTestAccess;
