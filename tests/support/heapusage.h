// The bytes that the process holds in malloc's heap (and under the address
// sanitizer, in its allocator), for tests that bound how memory grows.
#ifndef TESTS_SUPPORT_HEAPUSAGE_H
#define TESTS_SUPPORT_HEAPUSAGE_H

#include <cstddef>

#include "sanitizers.h"

#ifdef TESTS_ADDRESS_SANITIZER
// Part of the sanitizer runtime's interface (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

/// The heap bytes now in use by the whole process, all threads included.
inline std::size_t heapBytesInUse() {
#ifdef TESTS_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

#endif
