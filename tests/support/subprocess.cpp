/*
 * Starts a program with its standard streams on pipes, exchanges data with it under a time limit,
 * and returns its output, ending and peak memory. runProcess prepares a ChildPlan before it forks;
 * the child only wires up its descriptors and execs, while the parent polls the pipes until both
 * outputs close or time runs out. exchangeData takes the parent's descriptors by reference and
 * sets each one it closes to -1, so a second round and the final closeAll know what is still open.
 */
#include "subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe() {
        int fds[2];
        // O_CLOEXEC is set as the pipe is made, so a child that another thread forks meanwhile
        // drops its copies at exec. Otherwise that child would hold a write end open, and the
        // reader here would wait for its end too.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        readEnd = fds[0];
        writeEnd = fds[1];
    }
};

std::vector<std::string> childEnvironment(const ProcessOptions& options) {
    // A map gives each name one entry, so an option replaces the inherited value instead of adding
    // a second one.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : options.environment) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

// The pointers stay valid only while strings is neither changed nor destroyed; execve needs the
// closing null.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// What the child needs between fork and exec, all made before the fork: the
// child may then use only calls that are async-signal-safe, since another
// thread of this process may have held the heap's lock (or any other) at the
// moment of the fork, and the child has no thread to release it.
struct ChildPlan {
    // Members are initialised in the order declared here, so the strings must stand before the
    // pointers into them.
    std::vector<std::string> argv, env;
    std::vector<char*> argvPointers, envPointers;
    const char* directory;
    ChildPlan(const std::vector<std::string>& arguments, const ProcessOptions& options)
        : argv(arguments),
          env(childEnvironment(options)),
          argvPointers(pointersTo(argv)),
          envPointers(pointersTo(env)),
          directory(options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str()) {
    }
    ChildPlan(const ChildPlan&) = delete;  // the pointers point into this plan's strings
    ChildPlan& operator=(const ChildPlan&) = delete;
};

// In the child: only dup2, chdir, execve and _exit.
[[noreturn]] void execChild(const ChildPlan& plan, const Pipe& in, const Pipe& out,
                            const Pipe& err) {
    // The copies dup2 makes lack the close-on-exec flag, so 0, 1 and 2 survive execve while the
    // pipes' own descriptors close.
    dup2(in.readEnd, 0);
    dup2(out.writeEnd, 1);
    dup2(err.writeEnd, 2);
    if (plan.directory != nullptr && chdir(plan.directory) != 0) _exit(126);
    execve(plan.argvPointers[0], plan.argvPointers.data(), plan.envPointers.data());
    _exit(127);
}

// Feeds the child's input and drains its output until both output pipes
// close (and are closed here); false when the given seconds passed first.
bool exchangeData(const ProcessOptions& options, double seconds, int& inFd, int& outFd, int& errFd,
                  ProcessResult& result) {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    size_t written = 0;
    bool inTime = true;
    // With nothing to send, closing at once lets the child read end of file instead of waiting for
    // input.
    if (options.input.empty() && inFd >= 0) {
        close(inFd);
        inFd = -1;
    }
    while (outFd >= 0 || errFd >= 0) {
        // poll skips negative descriptors and gives them revents 0, so closed streams can keep
        // their places.
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            inTime = false;
            break;
        }
        if (poll(fds, 3, int(left.count())) < 0) continue;
        char buffer[65536];
        int* readFds[2] = {&outFd, &errFd};
        std::string* sinks[2] = {&result.standardOutput, &result.standardError};
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as well as data: read then returns what is left and at last 0,
            // which closes this stream.
            if (fds[i].revents == 0) continue;
            ssize_t n = read(*readFds[i], buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(*readFds[i]);
                *readFds[i] = -1;
            }
        }
        if (inFd >= 0 && fds[2].revents != 0) {
            ssize_t n = write(inFd, options.input.data() + written, options.input.size() - written);
            if (n > 0) written += size_t(n);
            if (n < 0 || written == options.input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
    }
    return inTime;
}

void closeAll(std::initializer_list<int> fds) {
    for (int fd : fds) {
        if (fd >= 0) close(fd);
    }
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    // Writing to a child that has closed its input now fails with EPIPE, which ends the feeding,
    // instead of killing the whole test program.
    signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err;
    const ChildPlan plan(argv, options);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) execChild(plan, in, out, err);
    // If the parent kept its own write ends, the output pipes would never report end of file.
    close(in.readEnd);
    close(out.writeEnd);
    close(err.writeEnd);
    ProcessResult result;
    if (!exchangeData(options, options.timeoutSeconds, in.writeEnd, out.readEnd, err.readEnd,
                      result)) {
        result.timedOut = true;
        kill(pid, options.timeoutSignal);
        // What the child writes as it ends is kept, for a while.
        if (options.timeoutSignal == SIGKILL ||
            !exchangeData(options, 20, in.writeEnd, out.readEnd, err.readEnd, result)) {
            // The child is not reaped yet, so pid still names it even if it has already ended.
            kill(pid, SIGKILL);
        }
    }
    closeAll({in.writeEnd, out.readEnd, err.readEnd});
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.peakMemoryKilobytes = usage.ru_maxrss;
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

std::string fileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

ProcessOptions plainMode(std::string input) {
    ProcessOptions options;
    options.environment["NOCONSOLE"] = "";
    options.input = std::move(input);
    return options;
}
