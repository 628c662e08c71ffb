/**
 * error.h - the library's one failure call and its one exception type.
 *
 * Every library function that fails calls error() with a one-line message
 * naming the operation first, for example "get: index out of range".
 * Before the program enters Main through the main wrapper (and always when
 * it runs without a console), error() prints "Error: " and the message on
 * standard error and ends the process with status 1; afterwards it throws
 * an ErrorException that the program may catch:
 *
 *     try {
 *         int n = stringToInteger(line);
 *     } catch (ErrorException& ex) {
 *         cout << ex.getMessage() << endl;
 *     }
 *
 * @file
 * @ingroup errors
 */
#ifndef SUPPORTLIB_ERROR_H
#define SUPPORTLIB_ERROR_H

#include <exception>
#include <string>

/// The exception that error() throws once errors are catchable.
/// what() keeps the standard generic text; the message comes from getMessage().
class ErrorException : public std::exception {
public:
    /// Makes an exception carrying a copy of msg.
    explicit ErrorException(std::string msg);
    /// Releases the message; never throws.
    virtual ~ErrorException() noexcept;
    /// Returns the message exactly as it was given to the constructor.
    virtual std::string getMessage();

private:
    std::string msg;
};

/// True once the main wrapper has started: from then on error() throws.
/// Written only by mainWrapper(), once; never reset.
extern bool _errorsAreCatchable;

/// Reports a failure: throws ErrorException(msg) when errors are catchable,
/// otherwise writes "Error: " + msg and a newline to standard error and
/// exits with status 1. Never returns.
[[noreturn]] void error(std::string msg);

#endif
