/*
 * symbolhashpriv.h - the hash by which a failure's place knows the
 * library's own functions: the build hashes every function symbol that the
 * library's objects define (cmake/symbolhashes.cpp) into a sorted table that
 * is archived with them, and the place looks up the symbol of each frame.
 *
 *     uint64_t key = symbolHash("_Z5errorNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE", 0);
 *
 * A function local to its source (a static one, or one in an anonymous
 * namespace) is hashed with its size as well, since a program may have one
 * of the same name. Free of the window toolkit.
 */
#ifndef SUPPORTLIB_PRIVATE_SYMBOLHASHPRIV_H
#define SUPPORTLIB_PRIVATE_SYMBOLHASHPRIV_H

#include <cstddef>
#include <cstdint>

/// FNV-1a of the symbol's name, then of the size of a local symbol's code
/// (0 for a global or weak one, which is not mixed in).
inline uint64_t symbolHash(const char* name, uint64_t localSize) {
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const char* at = name; *at != '\0'; ++at) mix(static_cast<unsigned char>(*at));
    for (int i = 0; localSize != 0 && i < 8; ++i)
        mix(static_cast<unsigned char>(localSize >> (8 * i)));
    return hash;
}

/// The hashes of the library's own function symbols, sorted, made by the
/// build; weak, so that sources of the library built without it (its core
/// alone, the fuzz targets) find none.
extern const uint64_t librarySymbolHashes[] __attribute__((weak));
/// How many hashes librarySymbolHashes holds.
extern const size_t librarySymbolCount __attribute__((weak));
/// Defined beside the table, and named (not weakly) by the frame, so that
/// every program built on the whole library links the table in.
extern const char librarySymbolsLinked;

#endif
