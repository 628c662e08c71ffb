// The test support's own guarantees: its guards undo what they set up even
// when a fatal assertion ends the test early, and runProcess serves several
// threads at once.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scoped.h"
#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

// Runs body, whose ASSERT fails and returns from it, and checks that the
// failure was the only one.
void failFatallyIn(const std::function<void()>& body) {
    // Failures are recorded here instead of being reported, so the deliberate one does not fail
    // the running test. An EXPECT that fails inside body is recorded too and makes the count 2,
    // which the check below rejects.
    testing::TestPartResultArray failures;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        body();
    }
    // The reporter is gone by now, so failures of these checks are real ones.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
}

// An optional tells a variable that is unset from one that is empty; the copy outlives later
// changes to the environment.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnvironment, PutsBackWhatWasThereSetOrUnsetWhenAnAssertionFails) {
    const char* name = "SUPPORTLIB_SCOPED_TEST";
    struct Row {
        const char* what;
        std::optional<std::string> before, during;
    } rows[] = {
        {"unset, then set", std::nullopt, "during"},
        {"set, then another value", "before", "during"},
        {"set, then removed", "before", std::nullopt},
        {"set empty, then set", "", "during"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // outer makes the state that guard must bring back, and undoes it after each row, so the
        // last check finds the variable unset as before the test.
        ScopedEnvironment outer(name, row.before);
        failFatallyIn([&] {
            ScopedEnvironment guard(name, row.during);
            EXPECT_EQ(variable(name), row.during);
            // Returns from the lambda only, destroying guard, so the test goes on to check the
            // result.
            ASSERT_TRUE(false);
        });
        EXPECT_EQ(variable(name), row.before);
    }
    EXPECT_EQ(variable(name), std::nullopt);
}

TEST(TemporaryFolder, IsRemovedWithWhatItHoldsWhenAnAssertionFails) {
    fs::path made;
    failFatallyIn([&] {
        TemporaryFolder folder("testsupport");
        made = folder.path();
        fs::create_directories(folder / "inner");
        std::ofstream(folder / "inner" / "file") << "x";
        EXPECT_TRUE(fs::is_directory(made));
        ASSERT_TRUE(false);
    });
    // An empty path would not exist either, so this shows that the folder was made at all.
    EXPECT_FALSE(made.empty());
    EXPECT_FALSE(fs::exists(made)) << made;
}

TEST(ChildProcess, IsKilledAndReapedWhenAnAssertionFails) {
    pid_t pid = -1;
    failFatallyIn([&] {
        ChildProcess child(fork());
        if (child.pid() == 0) {
            // The child waits for a signal, so it is still running when the guard ends; _exit
            // keeps it out of the parent's tests should pause return.
            pause();
            _exit(0);
        }
        pid = child.pid();
        EXPECT_FALSE(child.ended());
        ASSERT_TRUE(false);
    });
    // After a failed fork pid is -1, and kill would then address every process it may signal.
    ASSERT_GT(pid, 0);
    // Reaped, not left a zombie: the process id names nothing any more.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ChildProcess, GivesTheExitStatusOrTheSignalOfAChildThatEnded) {
    struct Row {
        const char* what;
        std::function<void()> body;
        int exitStatus, signal;
    } rows[] = {
        {"exit 3", [] { _exit(3); }, 3, 0},
        {"killed by SIGTERM", [] { raise(SIGTERM); }, -1, SIGTERM},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ChildProcess child(fork());
        if (child.pid() == 0) {
            row.body();
            // Reached only if body returns; the child must not go on to the checks or later tests.
            _exit(0);
        }
        ASSERT_TRUE(child.waitForEnd(20));
        EXPECT_EQ(child.exitStatus(), row.exitStatus);
        EXPECT_EQ(child.endingSignal(), row.signal);
    }
}

}  // namespace

// Runs at once from several threads: each child gets its own arguments,
// environment, working directory and input, and every run ends within the
// harness's own timeout (a child that hung between fork and exec would not).
TEST(RunProcess, RunsFromSeveralThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kRuns = 25;
    // Each thread writes only its own element, and the outer vector does not grow, so no lock is
    // needed; the texts are reported after the join.
    std::vector<std::vector<std::string>> problems(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &problems] {
            for (int i = 0; i < kRuns; ++i) {
                std::string name = std::to_string(t) + "-" + std::to_string(i);
                ProcessOptions options;
                options.input = "input " + name + "\n";
                options.environment["RUN"] = name;
                options.workingDirectory = "/";
                options.timeoutSeconds = 60;
                // The argument after the script becomes $0. For thread 0, run 3, standard output
                // must be "input 0-3" and standard error "0-3 0-3 /", each with a newline, so a
                // value taken from another run would show.
                ProcessResult result = runProcess(
                    {"/bin/sh", "-c", "cat; printf '%s %s ' \"$RUN\" \"$0\" >&2; pwd >&2", name},
                    options);
                if (result.timedOut || result.exitStatus != 0 ||
                    result.standardOutput != options.input ||
                    result.standardError != name + " " + name + " /\n") {
                    problems[t].push_back(name + ": timed out " + std::to_string(result.timedOut) +
                                          ", status " + std::to_string(result.exitStatus) +
                                          ", output [" + result.standardOutput + "], error [" +
                                          result.standardError + "]");
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        // front() is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(problems[t].empty()) << "thread " << t << ": " << problems[t].front();
    }
}
