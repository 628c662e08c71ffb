#include "error.h"

#include <cstdlib>
#include <iostream>
#include <utility>

#include "private/stacktracepriv.h"

bool _errorsAreCatchable = false;

ErrorException::ErrorException(std::string msg) : msg(std::move(msg)) {}

ErrorException::~ErrorException() noexcept = default;

std::string ErrorException::getMessage() { return msg; }

void error(std::string msg) {
    if (_errorsAreCatchable) throw ErrorException(std::move(msg));
    std::cerr << "Error: " << msg << std::endl;
    CallStack here;
    recordCalls(here);
    std::cerr << wantedPlace(here) << std::flush;
    std::exit(1);
}
