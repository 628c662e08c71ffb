#include "crashreport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <thread>

#include "error.h"
#include "exithandlers.h"
#include "private/errorpriv.h"
#include "private/gplatform.h"
#include "private/stacktracepriv.h"
#include "private/symbolhashpriv.h"
#include "records.h"
#include "transcript.h"

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// How long the thread that shows a program's end may go without a step
// forward before the ending thread ends the process itself.
constexpr int kQuietMilliseconds = 1500;
// Enough for the handler and for a sanitizer's interceptors that it calls.
constexpr size_t kAlternateStackBytes = 256 * 1024;

// The program's end, kind and value packed into one word, so that the first
// end is claimed in one step, also in a signal handler.
std::atomic<int64_t> endState{0};
std::atomic<bool> installed{false};
std::atomic<bool> watchedMarked{false};
std::atomic<bool> watchedStopped{false};
std::atomic<bool> stopRequested{false};
std::atomic<bool (*)()> holdsLockOthersNeed{nullptr};
pthread_t watchedThread;
pid_t mainThreadId = 0;
int wakeDescriptor = -1;
int terminalDescriptor = -1;
int transcriptDescriptor = -1;
// Tells whether the text shown ends a line; null where nothing can tell.
std::atomic<bool (*)()> lineEndCheck{nullptr};
int outputDescriptor = -1;
int errorDescriptor = -1;
size_t (*consoleBytesInHand)(const char**, bool*) = nullptr;
bool (*consoleTextEndsLine)() = nullptr;
// From the thread that shows the end (the window's, or the reporting thread
// without the console) to the thread that ended the program, which waits
// in its handler: kStep for each step forward, kShown once the end shows.
int progress[2] = {-1, -1};
constexpr char kStep = 's', kShown = 'd';
// A crash's line for the terminal and for the transcript, written before the
// handlers are installed, so that a crash reports without allocating. Plain
// bytes, which no constructor of this source clears: they may be written
// before the program's objects at file scope are made.
struct Text {
    char bytes[160];
    size_t size;
};
Text terminalText[NSIG];
Text transcriptText[NSIG];
Text transcriptTextOnFreshLine[NSIG];

void writeText(int fd, const Text& text) {
    if (fd >= 0) writeFully(fd, text.bytes, text.size);
}
thread_local bool onWatchedThread = false;

static_assert(std::atomic<int64_t>::is_always_lock_free, "the handlers need a lock-free word");

int64_t packed(ProgramEnd::Kind kind, int value) { return (int64_t(kind) << 32) | uint32_t(value); }

// While the thread that runs Main runs the program's exit-time handlers:
// the end it claimed before them (its return or its exit()), which the way
// a handler ends the program on that thread replaces; 0 otherwise.
std::atomic<int64_t> endBeforeExitHandlers{0};

// True when this call ended the program; false when it had ended before.
bool claimEnd(ProgramEnd::Kind kind, int value) {
    int64_t running = 0;
    if (endState.compare_exchange_strong(running, packed(kind, value))) return true;
    int64_t claimed = endBeforeExitHandlers.load();
    return onWatchedThread && claimed != 0 &&
           endState.compare_exchange_strong(claimed, packed(kind, value));
}

bool onMainThread() { return gettid() == mainThreadId; }

void wakeMainThread() {
    char byte = 1;
    while (write(wakeDescriptor, &byte, 1) < 0 && errno == EINTR) {
    }
}

void openProgressPipe() {
    if (progress[0] < 0 && pipe2(progress, O_CLOEXEC | O_NONBLOCK) != 0) progress[0] = -1;
}

void sendProgress(char step) {
    if (progress[1] >= 0 && write(progress[1], &step, 1) < 0) {
        // A full pipe holds steps enough.
    }
}

// Waits, with every signal blocked, until the end shows (true); false when
// the thread showing it has taken no step for kQuietMilliseconds: it waits,
// for instance, for the heap's lock, which a thread that crashed inside
// malloc holds for good. At once true without the progress pipe.
bool endShownInTime() {
    if (progress[0] < 0) return true;
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    char steps[64];
    for (;;) {
        pollfd waiting{progress[0], POLLIN, 0};
        int ready = poll(&waiting, 1, kQuietMilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t got = read(progress[0], steps, sizeof steps);
        if (got > 0 && std::memchr(steps, kShown, size_t(got)) != nullptr) return true;
    }
}

constexpr size_t kLastReadBytes = 4096;

// Records bytes of the program's output or error text into the transcript,
// in pieces, and copies error text to the terminal, without allocating.
// endsLine becomes whether the text recorded last ends a line.
void recordLastBytes(const char* bytes, size_t count, bool error, bool& endsLine) {
    if (count > 0) endsLine = bytes[count - 1] == '\n';
    static char line[transcriptLineBytes(6, kLastReadBytes)];
    if (error && terminalDescriptor >= 0) writeFully(terminalDescriptor, bytes, count);
    for (size_t done = 0; done < count && transcriptDescriptor >= 0; done += kLastReadBytes) {
        size_t piece = std::min(count - done, kLastReadBytes);
        size_t length = transcriptLineInto(error ? "error" : "output", bytes + done, piece, line);
        writeFully(transcriptDescriptor, line, length);
    }
}

// Records what a console pipe still holds.
void recordPipeRemains(int fd, bool error, bool& endsLine) {
    static char bytes[kLastReadBytes];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (fd < 0 || poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return;
        ssize_t got = read(fd, bytes, sizeof bytes);
        if (got <= 0) return;
        recordLastBytes(bytes, size_t(got), error, endsLine);
    }
}

// Records what the console had in hand and what the pipes still hold into
// the transcript (error output to the terminal too); true when the
// console's text, with them, ends a line. Safe in a signal handler.
bool recordConsoleRemains() {
    bool endsLine = consoleTextEndsLine == nullptr || consoleTextEndsLine();
    const char* inHand = nullptr;
    bool inHandIsError = false;
    size_t inHandCount =
        consoleBytesInHand != nullptr ? consoleBytesInHand(&inHand, &inHandIsError) : 0;
    recordLastBytes(inHand, inHandCount, inHandIsError, endsLine);
    recordPipeRemains(outputDescriptor, false, endsLine);
    recordPipeRemains(errorDescriptor, true, endsLine);
    return endsLine;
}

// A crash's red line for the terminal and for the transcript, where it
// starts on a line of its own when the console's text does not end a line.
void writeCrashLine(int signal, bool consoleEndsLine) {
    writeText(terminalDescriptor, terminalText[signal]);
    writeText(transcriptDescriptor,
              consoleEndsLine ? transcriptText[signal] : transcriptTextOnFreshLine[signal]);
}

// The console's end when its window cannot show it: what the console had
// in hand and what the pipes still hold go into the transcript (error output to the terminal too,
// where the C library's own message about a damaged heap is), then a crash's red line, and the
// process ends with the end's status. Safe in a signal handler.
[[noreturn]] void endWithoutTheWindow() {
    ProgramEnd end = programEnd();
    bool endsLine = recordConsoleRemains();
    if (end.kind == ProgramEnd::Crashed) writeCrashLine(end.value, endsLine);
    _exit(exitStatusWithRecords(end.exitStatus()));
}

// On a thread of the program: the first end it claims runs `first`, if
// any, wakes the main thread, which shows the end, and waits until it
// shows; then the thread stops, whether or not it was first.
[[noreturn]] void endProgramHere(ProgramEnd::Kind kind, int value, void (*first)() = nullptr) {
    if (claimEnd(kind, value)) {
        if (onWatchedThread) watchedStopped = true;
        if (first != nullptr) first();
        wakeMainThread();
        if (!endShownInTime()) endWithoutTheWindow();
    }
    stopHereForGood();
}

// The thread that reads the place of a crash of the main thread, which
// sleeps until then, and the pipe that wakes it with the signal's number.
int placeReaderWake[2] = {-1, -1};

// Writes the place of the main thread's crash to the terminal and the
// transcript, then ends the process with the crash's status.
void readMainThreadCrashPlace() {
    unsigned char signal = 0;
    while (read(placeReaderWake[0], &signal, 1) < 0 && errno == EINTR) {
    }
    std::string place = placeLines(crashCalls(), [] { sendProgress(kStep); });
    if (terminalDescriptor >= 0) writeFully(terminalDescriptor, place);
    if (transcriptDescriptor >= 0 && !place.empty()) {
        writeFully(transcriptDescriptor, transcriptLine("error", place));
    }
    _exit(128 + signal);
}

// A crash of the main thread, which the window can no longer show: what the
// console had not taken in yet into the transcript, then the red line's text
// on the terminal and, as an "error" line, in the transcript; then the
// place, which the place reader writes and which ends the process, or the
// process ends here should that reader stall.
[[noreturn]] void reportMainThreadCrash(int signal) {
    writeCrashLine(signal, recordConsoleRemains());
    unsigned char number = static_cast<unsigned char>(signal);
    if (placeReaderWake[1] >= 0 && write(placeReaderWake[1], &number, 1) == 1) endShownInTime();
    _exit(128 + signal);
}

// Runs on the thread that received the signal, on its alternate stack when
// it has one; calls only functions that are safe in a signal handler.
void onFatalSignal(int signal) {
    recordCrashCalls();
    if (onMainThread()) reportMainThreadCrash(signal);
    endProgramHere(ProgramEnd::Crashed, signal);
}

// Where the executable's code lies (the program's and this library's), for
// the look at where a stop request interrupted a thread.
uintptr_t executableCodeStart = 0;
uintptr_t executableCodeEnd = 0;

int noteExecutableCode(dl_phdr_info* info, size_t, void*) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            executableCodeStart = info->dlpi_addr + segment.p_vaddr;
            executableCodeEnd = executableCodeStart + segment.p_memsz;
        }
    }
    return 1;  // the first object listed is the executable
}

uintptr_t interruptedCode(void* context) {
    const auto& machine = static_cast<ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    return uintptr_t(machine.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(machine.pc);
#else
    (void)machine;
    return 0;
#endif
}

// True when the instruction at `code`, or the one just before it, is a
// system call: the thread waits in one (a call to be restarted points at
// it, an interrupted one past it).
bool atSystemCall(uintptr_t code) {
#if defined(__x86_64__)
    constexpr uintptr_t kLength = 2;
    auto isCall = [](uintptr_t at) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(at);
        return bytes[0] == 0x0f && bytes[1] == 0x05;
    };
#elif defined(__aarch64__)
    constexpr uintptr_t kLength = 4;
    auto isCall = [](uintptr_t at) { return *reinterpret_cast<const uint32_t*>(at) == 0xd4000001; };
#else
    constexpr uintptr_t kLength = 0;
    auto isCall = [](uintptr_t) { return true; };
#endif
    // The instruction before stays on the same page, which is mapped.
    return isCall(code) || ((code & 0xFFF) >= kLength && isCall(code - kLength));
}

// A thread may be stopped where it can hold no lock that the main thread
// needs: in the executable's code without the lock that stopOnlyWithout
// names, or waiting in a system call; not in the middle of a shared
// library's work (the C library's heap, the toolkit's posting of events to
// the main thread), which takes locks of its own.
bool safeToStop(void* context) {
    bool (*holdsLock)() = holdsLockOthersNeed.load();
    if (holdsLock != nullptr && holdsLock()) return false;
    uintptr_t code = interruptedCode(context);
    return code == 0 || (code >= executableCodeStart && code < executableCodeEnd) ||
           atSystemCall(code);
}

// Only the stop that stopWatchedThread asks for stops a thread; any other
// SIGRTMIN, from outside, is ignored. A thread that is not safe to stop
// goes on, to be stopped by a later request (stopWatchedThread repeats it).
void onStopRequest(int, siginfo_t*, void* context) {
    if (onWatchedThread && stopRequested && safeToStop(context)) stopHereForGood();
}

// An exception escaped a function of the program (or std::terminate was
// called); without one, the program aborts as usual.
[[noreturn]] void onTerminate() {
    if (std::current_exception() == nullptr) std::abort();
    if (onMainThread()) {
        std::string line = "Error: " + escapedExceptionMessage() + "\n";
        bool endsLine = recordConsoleRemains();
        if (terminalDescriptor >= 0) writeFully(terminalDescriptor, line);
        if (transcriptDescriptor >= 0)
            writeFully(transcriptDescriptor,
                       transcriptLine("error", (endsLine ? "" : "\n") + line));
        _exit(1);
    }
    endProgramHere(ProgramEnd::Threw, 1, reportEscapedException);
}

// Without the console: the thread that reports a crash, which sleeps until
// then, and the pipe that wakes it.
int reporterWake[2] = {-1, -1};
thread_local bool onReportingThread = false;

// Set by whichever writes a crash's line without the console first.
std::atomic<bool> crashLineWritten{false};

void writeCrashLineOnce(int signal) {
    if (!crashLineWritten.exchange(true)) writeText(gTerminalError, terminalText[signal]);
}

// Ends the process by the signal, from any thread, also inside the
// signal's own handler, where it is blocked.
[[noreturn]] void endBySignal(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// The crashed thread wakes the reporting thread, which ends the process;
// should that thread take no step forward for a while (it waits for the
// heap's lock that this thread holds, say), this one writes the crash line
// if it is not out yet and ends the process itself.
void onFatalSignalWithoutConsole(int signal) {
    // A crash of the report itself: the process ends as it would have.
    if (onReportingThread) endBySignal(signal);
    if (!claimEnd(ProgramEnd::Crashed, signal)) stopHereForGood();
    recordCrashCalls();
    char byte = 1;
    while (write(reporterWake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    if (!endShownInTime()) {
        writeCrashLineOnce(signal);
        endBySignal(signal);
    }
    stopHereForGood();
}

// Without the console (and before it starts), an exception that escapes a
// thread of the program, or a file-scope initialiser, ends the program as
// one escaping Main does: its red line, then status 1. Written straight to
// the terminal: the C++ streams may not be made yet.
[[noreturn]] void onTerminateWithoutConsole() {
    if (std::current_exception() == nullptr) std::abort();
    writeFully(gTerminalError,
               "Error: " + escapedExceptionMessage() + "\n" + wantedPlace(lastThrowCalls()));
    std::fflush(stdout);
    std::exit(1);
}

// Waits for a crash, then writes what the program still had buffered (unless
// the crashed thread holds the buffer), the crash line and the place on
// standard error, and ends the process by the same signal. The crash line
// goes out before the place is read, without allocating (the crashed
// thread may hold the heap's lock): reading the place loads libdw and the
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
    sendProgress(kStep);
    writeCrashLineOnce(signal);
    sendProgress(kStep);
    writeFully(gTerminalError, placeLines(crashCalls(), [] { sendProgress(kStep); }));
    endBySignal(signal);
}

// Mapped rather than allocated: a sanitizer unmaps the alternate stack of a
// thread that ends. A thread that has one already (a sanitizer's) keeps it.
// Returns the stack it gave, or null.
void* giveThreadAnAlternateStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return nullptr;
    void* memory = mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackBytes;
    if (sigaltstack(&stack, nullptr) == 0) return memory;
    munmap(memory, kAlternateStackBytes);
    return nullptr;
}

// The alternate stack of a thread that the program starts, for the
// thread's life: given as it starts, taken back as it ends (also through
// pthread_exit, which unwinds).
class AlternateStack {
public:
    AlternateStack() : memory(giveThreadAnAlternateStack()) {}
    ~AlternateStack() {
        if (memory == nullptr) return;
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        sigaltstack(&none, nullptr);
        munmap(memory, kAlternateStackBytes);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    void* memory;
};

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* startWithAlternateStack(void* start) {
    ThreadStart begun = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    AlternateStack stack;
    return begun.routine(begun.argument);
}

// The crash lines, written before any handler is installed, so that a crash
// reports without allocating.
void keepText(Text& text, const std::string& bytes) {
    text.size = std::min(bytes.size(), sizeof text.bytes);
    std::memcpy(text.bytes, bytes.data(), text.size);
}

void prepareCrashTexts() {
    for (int signal : kFatalSignals) {
        std::string line = crashLine(signal) + "\n";
        keepText(terminalText[signal], line);
        keepText(transcriptText[signal], transcriptLine("error", line));
        keepText(transcriptTextOnFreshLine[signal], transcriptLine("error", "\n" + line));
    }
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
    // An ignored SIGRTMIN from outside must not cut a system call short.
    action.sa_handler = nullptr;
    action.sa_sigaction = onStopRequest;
    action.sa_flags = SA_ONSTACK | SA_RESTART | SA_SIGINFO;
    sigaction(SIGRTMIN, &action, nullptr);
}

}  // namespace

// Brings the table of the library's symbols into every program: the place
// reader refers to it only weakly, so that the library's core builds alone.
__attribute__((used)) const void* const keepLibrarySymbols = &librarySymbolsLinked;

// Every thread that the program starts, with std::thread or pthread_create
// (this definition in the executable comes before the C library's, also for
// the C++ library's calls), gets an alternate signal stack, so that its
// stack overflow is reported like any crash.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*routine)(void*), void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    auto* start = new (std::nothrow) ThreadStart{routine, argument};
    if (start == nullptr) return create(thread, attributes, routine, argument);
    int result = create(thread, attributes, startWithAlternateStack, start);
    if (result != 0) delete start;
    return result;
}

// exit() in the program's own code comes here (the library's users link
// with --wrap=exit): on a thread of the program other than the main one it
// ends the program as a return from Main with that status, so that the
// console keeps its window, after the program's exit-time handlers when it
// is Main's thread, as at Main's return (unless a handler called it);
// everywhere else it is the usual exit, after the records kept until the
// end are written on this thread while it is whole.
extern "C" [[noreturn]] void __real_exit(int status);
extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (!installed || onMainThread()) {
        writeRecordsAtExit();
        __real_exit(status);
    }
    if (claimEnd(ProgramEnd::Exited, status & 0xFF)) {
        if (onWatchedThread && endBeforeExitHandlers == 0) runExitTimeHandlersOfMain();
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

void watchProgramEnds(const ConsoleEnds& ends) {
    if (installed) return;
    wakeDescriptor = ends.wake;
    terminalDescriptor = ends.terminal;
    transcriptDescriptor = ends.transcript;
    outputDescriptor = ends.output;
    errorDescriptor = ends.error;
    consoleBytesInHand = ends.bytesInHand;
    consoleTextEndsLine = ends.textEndsLine;
    mainThreadId = gettid();
    prepareCrashTexts();
    openProgressPipe();
    if (pipe2(placeReaderWake, O_CLOEXEC) == 0) std::thread(readMainThreadCrashPlace).detach();
    dl_iterate_phdr(noteExecutableCode, nullptr);
    giveThreadAnAlternateStack();
    std::set_terminate(onTerminate);
    installSignalHandlers();
    installed = true;
}

void reportCrashesWithoutConsole() {
    static std::atomic<bool> reporting{false};
    if (reporting.exchange(true) || pipe(reporterWake) != 0) return;
    for (int fd : reporterWake) fcntl(fd, F_SETFD, FD_CLOEXEC);
    prepareCrashTexts();
    openProgressPipe();
    std::set_terminate(onTerminateWithoutConsole);
    std::thread(reportCrashWithoutConsole).detach();
    giveThreadAnAlternateStack();
    struct sigaction action {};
    action.sa_handler = onFatalSignalWithoutConsole;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

void reportFailuresBeforeMain() {
    if (std::getenv("NOCONSOLE") == nullptr) showPlaceInReports();
    reportCrashesWithoutConsole();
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

void runExitTimeHandlersOfMain() {
    endPainterCalls();
    endBeforeExitHandlers = endState.load();
    runProgramsExitHandlers();
    endBeforeExitHandlers = 0;
}

// Every signal stays blocked, so the thread sleeps until the process ends.
void stopHereForGood() {
    if (onWatchedThread) watchedStopped = true;
    sigset_t all;
    sigfillset(&all);
    for (;;) sigsuspend(&all);
}

// The request is repeated until the thread stops: it refuses one that
// finds it holding the drawing lock.
void stopWatchedThread() {
    if (!watchedMarked || watchedStopped || programEnd().kind == ProgramEnd::Returned) return;
    stopRequested = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!watchedStopped && programEnd().kind != ProgramEnd::Returned &&
           std::chrono::steady_clock::now() < deadline) {
        if (pthread_kill(watchedThread, SIGRTMIN) != 0) return;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void stopOnlyWithout(bool (*holdsLock)()) { holdsLockOthersNeed = holdsLock; }

void noteEndShowing(bool shown) { sendProgress(shown ? kShown : kStep); }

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

void startRedLinesOnFreshLine(bool (*endsLine)()) { lineEndCheck = endsLine; }

void reportEscapedException() {
    bool (*endsLine)() = lineEndCheck;
    std::string start = endsLine == nullptr || endsLine() ? "" : "\n";
    std::cerr << start + "Error: " + escapedExceptionMessage() + "\n" +
                     wantedPlace(lastThrowCalls())
              << std::flush;
}
