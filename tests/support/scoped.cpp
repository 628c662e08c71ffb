/*
 * Undoes a test's changes from destructors, so cleanup needs no call from the test. The
 * environment guard saves each old value before it changes the variable. The child guard turns on
 * one flag, reaped: once ended() has collected the child through waitpid, its pid is not signalled
 * or waited for again, and the stored status can be decoded.
 */
#include "scoped.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const std::string& name,
                                     const std::optional<std::string>& value)
    : ScopedEnvironment(std::map<std::string, std::optional<std::string>>{{name, value}}) {}

ScopedEnvironment::ScopedEnvironment(
    const std::map<std::string, std::optional<std::string>>& values) {
    for (const auto& [name, value] : values) {
        const char* old = std::getenv(name.c_str());
        saved[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        setVariable(name, value);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : saved) setVariable(name, value);
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    // mkdtemp replaces the X's in pattern itself, so afterwards pattern holds the real folder's
    // path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    folder = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // remove_all reports a failure through this code instead of throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

ChildProcess::~ChildProcess() {
    // kill with pid 0 or -1 would reach whole groups of processes, and the pid of a reaped child
    // may already belong to another one.
    if (id <= 0 || reaped) return;
    kill(id, stop);
    while (waitpid(id, &waitStatus, 0) < 0 && errno == EINTR) {
    }
}

bool ChildProcess::ended() {
    if (!reaped && id > 0) reaped = waitpid(id, &waitStatus, WNOHANG) == id;
    return reaped;
}

bool ChildProcess::waitForEnd(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ended()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ChildProcess::signal(int signal) {
    if (id > 0 && !reaped) kill(id, signal);
}

int ChildProcess::exitStatus() const {
    return reaped && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

int ChildProcess::endingSignal() const {
    return reaped && WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
}
