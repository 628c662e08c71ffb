/*
 * Each allocation adds its block's usable size to one plain counter and each deletion takes the
 * same measure off again, so both sides must agree.
 */
#include "heapcount.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

std::size_t inUse = 0;

}  // namespace

std::size_t heapBytesInUse() { return inUse; }

void* operator new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    inUse += malloc_usable_size(p);
    return p;
}

void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    // Measured before the free, while the block still exists.
    inUse -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
