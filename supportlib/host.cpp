// The plain Host and the one in service (see private/hostpriv.h).
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "private/hostpriv.h"

void Host::endProgram() {
    end();
    std::abort();
}

void Host::end() { std::exit(0); }

void Host::placeConsole(int, int, int, int) {}

void Host::writeRedLine(const std::string& message) {
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    std::string line = "Error: " + message + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

bool Host::startMainThreadTicks(unsigned, std::chrono::steady_clock::time_point,
                                std::chrono::nanoseconds) {
    return false;
}

namespace {

// A function-local static, so that a window made by an object at file scope
// finds it whatever the order of construction.
std::atomic<Host*>& installedHost() {
    static Host plainHost;
    static std::atomic<Host*> installed{&plainHost};
    return installed;
}

}  // namespace

Host& host() { return *installedHost().load(std::memory_order_acquire); }

void setHost(Host& newHost) { installedHost().store(&newHost, std::memory_order_release); }
