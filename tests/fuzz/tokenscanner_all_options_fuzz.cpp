// Scans any input with every option, some operators and extra word
// characters, and puts every token through the token functions. Nothing may
// crash or hang, every token must consume input, and the only failure
// allowed is the scanner's error for an unterminated string.
#include <cstddef>
#include <cstdint>
#include <string>

#include "error.h"
#include "tokenscanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    _errorsAreCatchable = true;
    std::string text(reinterpret_cast<const char*>(data), size);
    TokenScanner scanner(text);
    scanner.ignoreWhitespace();
    scanner.ignoreComments();
    scanner.scanNumbers();
    scanner.scanStrings();
    scanner.addWordCharacters("_$\x80\xff");
    for (const char* op : {"<=", "<<=", "->", "==", "!=", "&&", "/=", "**", "\xe2\x86\x92"}) {
        scanner.addOperator(op);
    }
    size_t tokens = 0;
    try {
        while (scanner.hasMoreTokens()) {
            scanner.getPosition();
            std::string token = scanner.nextToken();
            if (token.empty() || ++tokens > size) __builtin_trap();
            if (scanner.getTokenType(token) == EOF_TOKEN) __builtin_trap();
            scanner.getStringValue(token);
        }
    } catch (ErrorException& ex) {
        if (ex.getMessage() != "TokenScanner found unterminated string") __builtin_trap();
    }
    scanner.getStringValue(text);
    return 0;
}
