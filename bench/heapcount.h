// Counts the heap bytes that operator new hands out and has not taken back,
// as malloc_usable_size measures them. Linking heapcount.cpp replaces the
// global operator new and delete of the whole program.
#ifndef BENCH_HEAPCOUNT_H
#define BENCH_HEAPCOUNT_H

#include <cstddef>

/// The bytes now held by objects made with operator new.
std::size_t heapBytesInUse();

#endif
