// An element type whose copies can be made to fail, to show that a collection
// whose copy fails part of the way is left as it was.
#ifndef TESTS_SUPPORT_FRAGILE_H
#define TESTS_SUPPORT_FRAGILE_H

#include <stdexcept>

struct Fragile {
    /// Copies left before one throws; negative when copies never throw.
    static int copiesLeft;

    int value = 0;

    Fragile() = default;
    Fragile(int v) : value(v) {}
    Fragile(const Fragile& other) : value(other.value) { countCopy(); }
    Fragile& operator=(const Fragile& other) {
        countCopy();
        value = other.value;
        return *this;
    }

    static void countCopy() {
        if (copiesLeft == 0) throw std::runtime_error("copy failed");
        if (copiesLeft > 0) copiesLeft--;
    }
};

inline int Fragile::copiesLeft = -1;

/// Makes the copy after the next n copies throw, for the life of the object.
struct FailingCopies {
    explicit FailingCopies(int n) { Fragile::copiesLeft = n; }
    ~FailingCopies() { Fragile::copiesLeft = -1; }
};

#endif
