// quillet: reads marbet-data.txt token by token and prints its JSON integers.
// Every other kind of JSON element is reported as not yet supported.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "console.h"
#include "error.h"
#include "startup.h"
#include "strlib.h"
#include "tokenscanner.h"

int main(int argc, char** argv) {
    _mainFlags = 1;
    startupMain(argc, argv);
}

/// A JSON element read from the data file.
class JSONElement {
public:
    JSONElement() {}
    virtual ~JSONElement() {}
    /// The element's JSON text.
    virtual std::string toString() = 0;
};

/// A JSON integer.
class JSONInt : public JSONElement {
public:
    explicit JSONInt(int value) : value(value) {}
    std::string toString() override { return integerToString(value); }

private:
    int value;
};

/// Reads one token and returns a new element for it, owned by the caller, or
/// null at the end of the input. Calls error for a token it does not support.
JSONElement* parseJSON(TokenScanner& scanner) {
    std::string token = scanner.nextToken();
    if (token.empty()) return nullptr;
    if (token[0] >= '0' && token[0] <= '9') return new JSONInt(stringToInteger(token));
    error("JSON element type passed to parseJSON not yet supported.");
}

int Main() {
    setConsoleSize(1000, 700);
    setConsoleFont("Courier-BOLD-18");
    TokenScanner scanner;
    scanner.ignoreWhitespace();
    scanner.scanStrings();
    const std::string dataFile = "marbet-data.txt";
    // Only a regular file: a folder, a FIFO or a device may never end, or
    // keep the opening waiting.
    std::error_code unknown;
    if (!std::filesystem::is_regular_file(dataFile, unknown)) {
        error("Cannot open data file " + dataFile);
    }
    std::ifstream infile(dataFile);
    if (!infile) error("Cannot open data file " + dataFile);
    scanner.setInput(infile);
    while (true) {
        try {
            std::unique_ptr<JSONElement> element(parseJSON(scanner));
            if (!element) break;
            std::cout << element->toString() << std::endl;
        } catch (ErrorException& ex) {
            std::cout << ex.getMessage() << std::endl;
        }
    }
    std::cout << std::endl << "Everything's been read in and printed out." << std::endl;
    return 0;
}
