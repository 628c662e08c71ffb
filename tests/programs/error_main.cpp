// A user program whose behaviour the environment chooses, for the tests of
// start-up and error reporting:
//   TEST_ACTION=error      calls error() with TEST_MESSAGE
//   TEST_ACTION=catch      calls error() inside a handler for ErrorException
//   TEST_ACTION=return5    returns 5
//   TEST_ACTION=throwother throws a standard exception
//   TEST_ACTION=throwtext, throwstring, throwint
//                          throws a C string, a std::string or an int
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "error.h"
#include "startup.h"

namespace {
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
}  // namespace

int Main() {
    std::string action = variable("TEST_ACTION");
    if (action == "error") error(variable("TEST_MESSAGE"));
    if (action == "catch") {
        try {
            error(variable("TEST_MESSAGE"));
        } catch (ErrorException& ex) {
            std::cout << "caught " << ex.getMessage() << std::endl;
        }
        return 0;
    }
    if (action == "return5") return 5;
    if (action == "throwother") throw std::runtime_error("other");
    if (action == "throwtext") throw "list is empty";
    if (action == "throwstring") throw std::string("no such name");
    if (action == "throwint") throw 42;
    std::cout << "Main ran" << std::endl;
    return 0;
}
