#include "stopsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe from the handlers to the thread that ends the process; written
// once before the handlers are installed.
int wakeEnds[2] = {-1, -1};

void onStopSignal(int signal) {
    char byte = char(signal);
    int saved = errno;
    while (write(wakeEnds[1], &byte, 1) < 0 && errno == EINTR) {
    }
    errno = saved;
}

// Flushes standard output unless its lock stays taken for a second (a
// thread stopped inside a write would never give it back).
void flushStandardOutput() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (ftrylockfile(stdout) != 0) {
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fflush_unlocked(stdout);
    funlockfile(stdout);
}

[[noreturn]] void endWhenStopped(void (*atStop)()) {
    char byte = 0;
    while (read(wakeEnds[0], &byte, 1) != 1) {
    }
    int signal = static_cast<unsigned char>(byte);
    flushStandardOutput();
    if (atStop != nullptr) atStop();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    kill(getpid(), signal);
    for (;;) pause();
}

}  // namespace

void keepOutputOnStopSignals(void (*atStop)()) {
    if (wakeEnds[0] >= 0 || pipe2(wakeEnds, O_CLOEXEC) != 0) return;
    try {
        std::thread(endWhenStopped, atStop).detach();
    } catch (...) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}
