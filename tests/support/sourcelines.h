// Lines of a test's fixture source found by their markers, so that tests of
// reported places never hard-code line numbers.
#ifndef TESTS_SUPPORT_SOURCELINES_H
#define TESTS_SUPPORT_SOURCELINES_H

#include <fstream>
#include <string>

/// The number of the first line of the file that ends with
/// "// line: " + marker, or -1 when none does.
inline int lineMarked(const std::string& file, const std::string& marker) {
    const std::string end = "// line: " + marker;
    std::ifstream source(file);
    std::string text;
    for (int line = 1; std::getline(source, text); ++line) {
        if (text.size() >= end.size() &&
            text.compare(text.size() - end.size(), end.size(), end) == 0) {
            return line;
        }
    }
    return -1;
}

#endif
