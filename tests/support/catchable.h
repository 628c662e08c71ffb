// Helpers for tests of library calls that report failures through error().
#ifndef TESTS_SUPPORT_CATCHABLE_H
#define TESTS_SUPPORT_CATCHABLE_H

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "error.h"

/// A fixture under which error() throws instead of ending the test program.
class CatchableErrors : public testing::Test {
protected:
    void SetUp() override { _errorsAreCatchable = true; }
    void TearDown() override { _errorsAreCatchable = false; }
};

/// The message of the error that call raises, or nothing when it raises none.
/// Use inside a CatchableErrors test.
inline std::optional<std::string> errorMessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (ErrorException& ex) {
        return ex.getMessage();
    }
    return std::nullopt;
}

#endif
