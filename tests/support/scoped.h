// Guards that undo what a test set up when the test ends, however it ends:
// a failed ASSERT returns from the test body, and the guards' destructors
// still run.
#ifndef TESTS_SUPPORT_SCOPED_H
#define TESTS_SUPPORT_SCOPED_H

#include <sys/types.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

/// Sets environment variables (a value) or removes them (std::nullopt) for
/// as long as it lives, then puts back what each was, set or unset.
///
///     ScopedEnvironment home("HOME", "/tmp/x");  // HOME is /tmp/x until the scope ends
class ScopedEnvironment {
public:
    ScopedEnvironment(const std::string& name, const std::optional<std::string>& value);
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved;
};

/// A new, empty folder in the temporary directory, removed with all it
/// holds when the guard ends. Throws std::runtime_error when it cannot be
/// made.
///
///     TemporaryFolder folder("sound");
///     std::ofstream(folder.path() / "a.txt") << "x";
class TemporaryFolder {
public:
    /// The folder's name begins with prefix.
    explicit TemporaryFolder(const std::string& prefix = "test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }
    /// A path inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return folder / name; }

private:
    std::filesystem::path folder;
};

/// A child process (a pid from fork) that is sent stopSignal and reaped
/// when the guard ends, unless it was reaped before, so that no test leaves
/// a process behind.
///
///     ChildProcess child(fork());  // the child execs or _exits
///     ASSERT_TRUE(child.waitForEnd(20));
///     EXPECT_EQ(child.exitStatus(), 0);
class ChildProcess {
public:
    /// Owns pid (nothing when it is not positive); stopSignal ends it at the end.
    explicit ChildProcess(pid_t pid = -1, int stopSignal = SIGKILL) : id(pid), stop(stopSignal) {}
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return id; }
    /// True once the child has ended and was reaped; does not block.
    bool ended();
    /// Waits up to seconds for the child to end; whether it ended.
    bool waitForEnd(double seconds);
    /// Sends the child signal while it runs.
    void signal(int signal);
    /// The wait status once ended (see waitpid).
    int status() const { return waitStatus; }
    /// The exit status, or -1 while running or when a signal ended it.
    int exitStatus() const;
    /// The signal that ended the child, or 0.
    int endingSignal() const;

private:
    pid_t id;
    int stop;
    bool reaped = false;
    int waitStatus = 0;
};

#endif
