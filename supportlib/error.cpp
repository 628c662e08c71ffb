/*
 * Carries failures out of the library and describes stray ones: error() throws, or prints and
 * exits, as _errorsAreCatchable says, and escapedExceptionMessage() turns the exception being
 * handled into text.
 */
#include "error.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <typeinfo>
#include <utility>

#include "private/errorpriv.h"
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

namespace {

// The readable copy comes from malloc, hence std::free; a name that cannot be demangled is
// returned unchanged.
std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? readable.get() : name;
}

}  // namespace

// Call only inside a handler: the bare throw rethrows the current exception to sort it by type,
// and with none it ends in std::terminate.
std::string escapedExceptionMessage() {
    try {
        throw;
    } catch (ErrorException& ex) {
        return ex.getMessage();
    } catch (const char* text) {
        return std::string("unexpected exception: ") + (text != nullptr ? text : "(null)");
    } catch (const std::string& text) {
        return "unexpected exception: " + text;
    } catch (...) {
    }
    const std::type_info* type = abi::__cxa_current_exception_type();
    std::string message = "unexpected exception " + demangled(type ? type->name() : "?");
    // Rethrown once more for what(): a std::out_of_range gives "unexpected exception
    // std::out_of_range: " and its text.
    try {
        throw;
    } catch (const std::exception& ex) {
        message += std::string(": ") + ex.what();
    } catch (...) {
    }
    return message;
}
