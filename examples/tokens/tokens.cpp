// The tokenizer: a line of a small language split into words, numbers,
// strings and operators, with white space and comments skipped.
#include <iostream>
#include <string>

#include "tokenscanner.h"

// What kind of token it is, as the scanner judges it.
std::string kindOf(const TokenScanner& scanner, const std::string& token) {
    switch (scanner.getTokenType(token)) {
        case WORD:
            return "word";
        case NUMBER:
            return "number";
        case STRING:
            return "string " + scanner.getStringValue(token);
        default:
            return "operator";
    }
}

int Main() {
    TokenScanner scanner("total += 3.5e2 * count; print(\"done\") // the end");
    scanner.ignoreWhitespace();
    scanner.ignoreComments();
    scanner.scanNumbers();
    scanner.scanStrings();
    scanner.addOperator("+=");
    while (scanner.hasMoreTokens()) {
        std::string token = scanner.nextToken();
        std::cout << token << "  " << kindOf(scanner, token) << std::endl;
    }
    return 0;
}
