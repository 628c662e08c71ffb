// Scans any input with no option set. Without options nothing is skipped,
// so the tokens put together must give back the input exactly, and only
// words (letters and digits) are longer than one character.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tokenscanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    TokenScanner scanner(text);
    std::string joined;
    for (std::string token = scanner.nextToken(); !token.empty(); token = scanner.nextToken()) {
        TokenType type = scanner.getTokenType(token);
        if (token.size() > 1 && type != WORD && type != NUMBER) __builtin_trap();
        joined += token;
    }
    if (joined != text || !scanner.nextToken().empty()) __builtin_trap();
    return 0;
}
