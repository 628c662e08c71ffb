#include "stopsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>
#include <vector>

namespace {

// The signals whose default is to end the process and that come from
// outside (a grader's timeout, kill): all but SIGPIPE, which a program's own
// write to a closed pipe raises, in the terminal, and all but SIGINT (which
// the console ignores) and SIGRTMIN (its own stop) in the console.
std::vector<int> stopSignals(bool console) {
    std::vector<int> signals = {SIGTERM, SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,  SIGVTALRM,
                                SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
    signals.push_back(console ? SIGPIPE : SIGINT);
    for (int signal = console ? SIGRTMIN + 1 : SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        signals.push_back(signal);
    }
    return signals;
}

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
// thread stopped inside a write would never give it back), and the C++
// streams' own buffers when they do not share stdio's
// (std::ios::sync_with_stdio(false), which asking with true leaves as it is).
void flushStandardOutput() {
    if (!std::ios::sync_with_stdio(true)) {
        std::cout.flush();
        std::clog.flush();
    }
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

void keepOutputOnStopSignals(void (*atStop)(), bool console) {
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
    for (int signal : stopSignals(console)) {
        // One that is ignored (nohup) or that someone else handles (a
        // profiler's SIGPROF) is left as it is.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            !(current.sa_flags & SA_SIGINFO)) {
            sigaction(signal, &action, nullptr);
        }
    }
}
