// Runs a program as a child process and collects what it writes, for tests
// that check a whole program's output and exit status.
#ifndef TESTS_SUPPORT_SUBPROCESS_H
#define TESTS_SUPPORT_SUBPROCESS_H

#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProcessOptions {
    /// Variables to set (a value) or remove (std::nullopt) in the child's
    /// copy of this process's environment.
    std::map<std::string, std::optional<std::string>> environment;
    /// Bytes written to the child's standard input, which is then closed.
    std::string input;
    /// Directory the child starts in; empty keeps the current one.
    std::string workingDirectory;
    /// The child is sent timeoutSignal when it runs longer than this.
    double timeoutSeconds = 60;
    /// The signal for a child that runs too long; another than SIGKILL lets
    /// it end (its output is read for up to 20 seconds more, then SIGKILL).
    int timeoutSignal = SIGKILL;
};

struct ProcessResult {
    int exitStatus = -1;  ///< Exit status, or -1 when the child was killed by a signal.
    int signal = 0;       ///< The signal that ended the child, or 0.
    bool timedOut = false;
    long peakMemoryKilobytes = 0;  ///< The child's largest resident size (ru_maxrss), in KiB.
    std::string standardOutput;
    std::string standardError;
};

/// Runs argv[0] (a path) with the given arguments and waits for it to end.
ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

/// The whole contents of the file at path ("" when it cannot be read).
std::string fileContents(const std::string& path);

/// Options for running a program in plain mode: NOCONSOLE set to the empty string.
ProcessOptions plainMode(std::string input = "");

#endif
