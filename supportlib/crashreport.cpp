#include "crashreport.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>
#include <typeinfo>

#include "error.h"
#include "private/stacktracepriv.h"
#include "records.h"
#include "transcript.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Enough for the handler and for a sanitizer's interceptors that it calls.
constexpr size_t kAlternateStackBytes = 256 * 1024;

// The program's end, kind and value packed into one word, so that the first
// end is claimed in one step, also in a signal handler.
std::atomic<int64_t> endState{0};
std::atomic<bool> installed{false};
std::atomic<bool> watchedMarked{false};
std::atomic<bool> watchedStopped{false};
std::atomic<bool> stopRequested{false};
pthread_t watchedThread;
pid_t mainThreadId = 0;
int wakeDescriptor = -1;
int terminalDescriptor = -1;
int transcriptDescriptor = -1;
// Tells whether the text shown ends a line; null where nothing can tell.
std::atomic<bool (*)()> lineEndCheck{nullptr};
// Written before the handlers are installed, so that a crash of the main
// thread writes them without allocating.
std::string terminalText[NSIG];
std::string transcriptText[NSIG];
thread_local bool onWatchedThread = false;

static_assert(std::atomic<int64_t>::is_always_lock_free, "the handlers need a lock-free word");

int64_t packed(ProgramEnd::Kind kind, int value) { return (int64_t(kind) << 32) | uint32_t(value); }

// True when this call ended the program; false when it had ended before.
bool claimEnd(ProgramEnd::Kind kind, int value) {
    int64_t running = 0;
    return endState.compare_exchange_strong(running, packed(kind, value));
}

bool onMainThread() { return gettid() == mainThreadId; }

void wakeMainThread() {
    char byte = 1;
    while (write(wakeDescriptor, &byte, 1) < 0 && errno == EINTR) {
    }
}

// On a thread of the program: the first end it claims wakes the main
// thread, which shows it; then the thread stops, whether or not it was first.
[[noreturn]] void endProgramHere(ProgramEnd::Kind kind, int value) {
    if (claimEnd(kind, value)) wakeMainThread();
    stopHereForGood();
}

// A failure of the main thread, which the window can no longer show: the
// red line's text on the terminal and, as an "error" line, in the
// transcript; then the process ends. Safe in a signal handler.
[[noreturn]] void reportMainThreadFailure(const std::string& line, const std::string& recorded,
                                          int status) {
    if (terminalDescriptor >= 0) writeFully(terminalDescriptor, line);
    if (transcriptDescriptor >= 0) writeFully(transcriptDescriptor, recorded);
    _exit(status);
}

// Runs on the thread that received the signal, on its alternate stack when
// it has one; calls only functions that are safe in a signal handler.
void onFatalSignal(int signal) {
    recordCrashCalls();
    if (onMainThread()) {
        reportMainThreadFailure(terminalText[signal], transcriptText[signal], 128 + signal);
    }
    endProgramHere(ProgramEnd::Crashed, signal);
}

// Only the stop that stopWatchedThread asks for stops a thread; any other
// SIGRTMIN, from outside, is ignored.
void onStopRequest(int) {
    if (onWatchedThread && stopRequested) stopHereForGood();
}

// An exception escaped a function of the program (or std::terminate was
// called); without one, the program aborts as usual.
[[noreturn]] void onTerminate() {
    if (std::current_exception() == nullptr) std::abort();
    if (onMainThread()) {
        std::string line = "Error: " + escapedExceptionMessage() + "\n";
        reportMainThreadFailure(line, transcriptLine("error", line), 1);
    }
    if (claimEnd(ProgramEnd::Threw, 1)) {
        reportEscapedException();
        wakeMainThread();
    }
    stopHereForGood();
}

// Without the console: the thread that reports a crash, which sleeps until
// then, and the pipe that wakes it.
int reporterWake[2] = {-1, -1};
thread_local bool onReportingThread = false;

// Gives the signal its default action back and raises it again.
void raiseWithDefaultAction(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
}

void onFatalSignalWithoutConsole(int signal) {
    if (onReportingThread) {
        // The report itself failed: the process ends as it would have.
        raiseWithDefaultAction(signal);
        return;
    }
    if (!claimEnd(ProgramEnd::Crashed, signal)) stopHereForGood();
    recordCrashCalls();
    char byte = 1;
    while (write(reporterWake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    stopHereForGood();
}

// Waits for a crash, then writes what the program still had buffered (unless
// the crashed thread holds the buffer), the crash line and the place on
// standard error, and ends the process by the same signal. The crash line
// goes out before the place is read: reading it loads libdw and the
// program's debug information, which can fail, crash or take long, and
// meanwhile another thread of the program may end the process.
void reportCrashWithoutConsole() {
    onReportingThread = true;
    char byte = 0;
    while (read(reporterWake[0], &byte, 1) < 0 && errno == EINTR) {
    }
    int signal = programEnd().value;
    if (ftrylockfile(stdout) == 0) {
        fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    writeFully(STDERR_FILENO, crashLine(signal) + "\n");
    writeFully(STDERR_FILENO, placeLines(crashCalls()));
    raiseWithDefaultAction(signal);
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

void prepareMainThreadTexts() {
    for (int signal : kFatalSignals) {
        terminalText[signal] = crashLine(signal) + "\n";
        transcriptText[signal] = transcriptLine("error", terminalText[signal]);
    }
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
    // An ignored SIGRTMIN from outside must not cut a system call short.
    action.sa_handler = onStopRequest;
    action.sa_flags = SA_ONSTACK | SA_RESTART;
    sigaction(SIGRTMIN, &action, nullptr);
}

}  // namespace

// exit() in the program's own code comes here (the library's users link
// with --wrap=exit): on a thread of the program other than the main one it
// ends the program as a return from Main with that status, so that the
// console keeps its window; everywhere else it is the usual exit, after
// the records kept until the end are written on this thread while it is
// whole.
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (!installed || onMainThread()) {
        writeRecordsAtExit();
        __real_exit(status);
    }
    if (claimEnd(ProgramEnd::Exited, status & 0xFF)) {
        std::fflush(stdout);
        wakeMainThread();
    }
    stopHereForGood();
}

int ProgramEnd::exitStatus() const {
    switch (kind) {
        case Crashed:
            return 128 + value;
        case Threw:
            return 1;
        case Exited:
            return value;
        default:
            return 0;
    }
}

void watchProgramEnds(int wakeFd, int terminalFd, int transcriptFd) {
    if (installed) return;
    wakeDescriptor = wakeFd;
    terminalDescriptor = terminalFd;
    transcriptDescriptor = transcriptFd;
    mainThreadId = gettid();
    prepareMainThreadTexts();
    giveThreadAnAlternateStack();
    std::set_terminate(onTerminate);
    installSignalHandlers();
    installed = true;
}

void reportCrashesWithoutConsole() {
    static std::atomic<bool> reporting{false};
    if (reporting.exchange(true) || pipe(reporterWake) != 0) return;
    for (int fd : reporterWake) fcntl(fd, F_SETFD, FD_CLOEXEC);
    std::thread(reportCrashWithoutConsole).detach();
    giveThreadAnAlternateStack();
    struct sigaction action {};
    action.sa_handler = onFatalSignalWithoutConsole;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

void catchCrashesOnThisThread() {
    if (watchedMarked) return;
    onWatchedThread = true;
    watchedThread = pthread_self();
    giveThreadAnAlternateStack();
    watchedMarked = true;
}

ProgramEnd programEnd() {
    int64_t state = endState.load();
    ProgramEnd end;
    end.kind = ProgramEnd::Kind(state >> 32);
    end.value = int32_t(uint32_t(state));
    return end;
}

bool claimReturnFromMain() { return claimEnd(ProgramEnd::Returned, 0); }

// Every signal stays blocked, so the thread sleeps until the process ends.
void stopHereForGood() {
    if (onWatchedThread) watchedStopped = true;
    sigset_t all;
    sigfillset(&all);
    for (;;) sigsuspend(&all);
}

void stopWatchedThread() {
    if (!watchedMarked || watchedStopped || programEnd().kind == ProgramEnd::Returned) return;
    stopRequested = true;
    if (pthread_kill(watchedThread, SIGRTMIN) != 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!watchedStopped && programEnd().kind != ProgramEnd::Returned &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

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

void startRedLinesOnFreshLine(bool (*endsLine)()) { lineEndCheck = endsLine; }

void reportEscapedException() {
    bool (*endsLine)() = lineEndCheck;
    std::string start = endsLine == nullptr || endsLine() ? "" : "\n";
    std::cerr << start + "Error: " + escapedExceptionMessage() + "\n" +
                     wantedPlace(lastThrowCalls())
              << std::flush;
}
