#include "startup.h"

#include <iostream>

#include "error.h"

int _mainFlags = 0;
bool gErrorEscapedMain = false;

int mainWrapper() {
    _errorsAreCatchable = true;
    try {
        return Main();
    } catch (ErrorException& ex) {
        std::string line = "Error: " + ex.getMessage();
        std::cerr << line << std::endl;
        gErrorEscapedMain = true;
        return 1;
    }
}
