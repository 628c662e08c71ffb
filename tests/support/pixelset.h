// Sets of pixels for the tests of shapes: (column, row) pairs, and a short
// text of the first few for failure messages.
#ifndef TESTS_SUPPORT_PIXELSET_H
#define TESTS_SUPPORT_PIXELSET_H

#include <set>
#include <sstream>
#include <string>
#include <utility>

using Pixels = std::set<std::pair<int, int>>;

/// The first ten pixels as " (x,y)", then " ..." if there are more.
inline std::string describe(const Pixels& pixels) {
    std::ostringstream text;
    int shown = 0;
    for (auto p : pixels) {
        if (shown++ == 10) return text.str() + " ...";
        text << " (" << p.first << "," << p.second << ")";
    }
    return text.str();
}

#endif
