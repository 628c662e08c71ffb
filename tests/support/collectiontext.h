// The text that a collection's << writes, for tests that compare it.
#ifndef TESTS_SUPPORT_COLLECTIONTEXT_H
#define TESTS_SUPPORT_COLLECTIONTEXT_H

#include <sstream>
#include <string>

/// What `out << collection` writes, as "{1, 2, 3}".
template <typename Collection>
std::string textOf(const Collection& collection) {
    std::ostringstream out;
    out << collection;
    return out.str();
}

#endif
