// Writes, as a C++ source, the sorted table of the hashes of the function
// symbols that the library's objects define (see
// supportlib/private/symbolhashpriv.h), from what `nm --defined-only -P`
// prints of them on standard input: "name type value size" a line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "private/symbolhashpriv.h"

int main() {
    std::vector<uint64_t> hashes;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string name, type, value, size;
        fields >> name >> type >> value >> size;
        // t: local code; T, W, w, i: global, weak or indirect code.
        if (type == "t") {
            hashes.push_back(
                symbolHash(name.c_str(), std::stoull(size.empty() ? "0" : size, nullptr, 16)));
        } else if (type == "T" || type == "W" || type == "w" || type == "i") {
            hashes.push_back(symbolHash(name.c_str(), 0));
        }
    }
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    std::cout << "// Made by the build from the library's objects (cmake/symbolhashes.cpp).\n"
                 "#include \"private/symbolhashpriv.h\"\n\n"
                 "extern const uint64_t librarySymbolHashes[] = {\n";
    for (uint64_t hash : hashes) {
        char text[32];
        std::snprintf(text, sizeof text, "    0x%016llxull,\n",
                      static_cast<unsigned long long>(hash));
        std::cout << text;
    }
    std::cout << "};\nextern const size_t librarySymbolCount = " << hashes.size() << ";\n"
              << "extern const char librarySymbolsLinked = 1;\n";
    return 0;
}
