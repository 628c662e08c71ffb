/*
 * Checks both outcomes of error(): under the CatchableErrors fixture it throws an ErrorException,
 * and without it the process prints the message and exits.
 */
#include "error.h"

#include <gtest/gtest.h>

#include <cstring>

#include "catchable.h"

namespace {

TEST_F(CatchableErrors, ErrorThrowsTheMessageUnchanged) {
    for (std::string message : {"get: index out of range", "", "two\nlines", "  padded  "}) {
        try {
            error(message);
            FAIL() << "error returned for " << message;
        } catch (ErrorException& ex) {
            EXPECT_EQ(ex.getMessage(), message);
            // For the empty message this also requires what() to be non-empty.
            EXPECT_NE(std::string(ex.what()), message) << "what() must keep the generic text";
        }
    }
}

TEST_F(CatchableErrors, ExceptionIsCaughtAsAStandardException) {
    EXPECT_THROW(error("x"), std::exception);
}

TEST(ErrorException, CopiesKeepTheMessage) {
    ErrorException original("first");
    ErrorException copy = original;
    // Assigning over the copy must leave the original at "first", so the two can't share one
    // message.
    copy = ErrorException("second");
    EXPECT_EQ(original.getMessage(), "first");
    EXPECT_EQ(copy.getMessage(), "second");
}

TEST(ErrorDeathTest, UncatchableErrorExitsWithStatusOne) {
    ASSERT_FALSE(_errorsAreCatchable);
    // The death test runs error() in a child process; the anchors allow nothing else on stderr.
    EXPECT_EXIT(error("fatal"), testing::ExitedWithCode(1), "^Error: fatal\n$");
}

}  // namespace
