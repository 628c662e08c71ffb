// error.h - the library's one failure call and its one exception type.
/**
 * @addtogroup errors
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
 * @{
 */
#ifndef SUPPORTLIB_ERROR_H
#define SUPPORTLIB_ERROR_H

#include <exception>
#include <string>

/// The exception that error() throws once errors are catchable: in a
/// program started through Main, every library failure arrives as one of
/// these, and a program that can go on after a failure catches it. what()
/// keeps the standard generic text; the message comes from getMessage().
///
///     try {
///         Vector<int> v;
///         v.get(3);
///     } catch (ErrorException& ex) {
///         cout << ex.getMessage() << endl;   // get: index out of range
///     }
///
/// @see error()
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

// The library's own calls, left out of the reference.
/// @cond
/// True once the main wrapper has started: from then on error() throws.
/// Written only by mainWrapper(), once; never reset.
extern bool _errorsAreCatchable;
/// @endcond

/// Reports a failure: throws ErrorException(msg) when errors are catchable,
/// otherwise writes "Error: " + msg and a newline to standard error and
/// exits with status 1. Never returns.
[[noreturn]] void error(std::string msg);
/// @}

#endif
