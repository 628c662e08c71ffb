#include "crashreport.h"

#include <cxxabi.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>
#include <typeinfo>

#include "error.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Enough for the handler and for a sanitizer's interceptors that it calls.
constexpr size_t kAlternateStackBytes = 256 * 1024;

std::atomic<int> crashedSignal{0};
std::atomic<bool> installed{false};
std::atomic<bool> stopped{false};
std::atomic<bool> ended{false};
pthread_t watchedThread;
int wakeDescriptor = -1;
struct sigaction previousActions[NSIG];
thread_local bool onWatchedThread = false;

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free int");

// Never returns: every signal stays blocked, so the thread sleeps until the
// process ends.
[[noreturn]] void parkForGood() {
    sigset_t all;
    sigfillset(&all);
    for (;;) sigsuspend(&all);
}

// Runs on the thread that received the signal, on its alternate stack when
// it has one; calls only functions that are safe in a signal handler.
void onFatalSignal(int signal) {
    if (!onWatchedThread) {
        // Back to the handler from before; a fault then happens again on
        // return, and a raised signal is delivered once the handler ends.
        sigaction(signal, &previousActions[signal], nullptr);
        raise(signal);
        return;
    }
    int none = 0;
    crashedSignal.compare_exchange_strong(none, signal);
    char byte = 1;
    while (write(wakeDescriptor, &byte, 1) < 0 && errno == EINTR) {
    }
    parkForGood();
}

void onStopRequest(int) {
    stopped = true;
    parkForGood();
}

// Mapped rather than allocated: a sanitizer unmaps the alternate stack of a
// thread that ends. It lives as long as the thread.
void giveThreadAnAlternateStack() {
    void* memory = mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackBytes;
    sigaltstack(&stack, nullptr);
}

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? readable.get() : name;
}

}  // namespace

void catchCrashesOnThisThread(int wakeFd) {
    if (installed.exchange(true)) return;
    wakeDescriptor = wakeFd;
    onWatchedThread = true;
    giveThreadAnAlternateStack();
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, &previousActions[signal]);
    watchedThread = pthread_self();
    action.sa_handler = onStopRequest;
    sigaction(SIGRTMIN, &action, nullptr);
}

void markWatchedThreadEnded() { ended = true; }

void stopWatchedThread() {
    if (!installed || ended || crashedSignal != 0) return;
    if (pthread_kill(watchedThread, SIGRTMIN) != 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!stopped && !ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

int crashSignal() { return crashedSignal.load(); }

std::string crashLine(int signal) {
    const char* meaning = "a fatal signal";
    switch (signal) {
        case SIGSEGV:
            meaning = "segmentation fault";
            break;
        case SIGBUS:
            meaning = "bus error";
            break;
        case SIGFPE:
            meaning = "arithmetic error";
            break;
        case SIGILL:
            meaning = "illegal instruction";
            break;
        case SIGABRT:
            meaning = "aborted";
            break;
        default:
            break;
    }
    return std::string("The program crashed: ") + meaning;
}

std::string escapedExceptionMessage() {
    try {
        throw;
    } catch (ErrorException& ex) {
        return ex.getMessage();
    } catch (const char* text) {
        return std::string("unexpected exception: ") + (text != nullptr ? text : "(null)");
    } catch (const std::string& text) {
        return "unexpected exception: " + text;
    } catch (...) {
    }
    const std::type_info* type = abi::__cxa_current_exception_type();
    std::string message = "unexpected exception " + demangled(type ? type->name() : "?");
    try {
        throw;
    } catch (const std::exception& ex) {
        message += std::string(": ") + ex.what();
    } catch (...) {
    }
    return message;
}

void reportEscapedException() {
    std::cerr << "Error: " + escapedExceptionMessage() + "\n" << std::flush;
}
