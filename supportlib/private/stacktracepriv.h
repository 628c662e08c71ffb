/*
 * stacktracepriv.h - where a failing program went wrong: the chain of calls
 * in the program's own source files, for the reports of an escaped error or
 * exception and of a fatal signal.
 *
 * The calls are recorded where the failure happens (a throw that escapes to
 * the library's handlers, or any throw on a thread without them; the
 * fatal-signal handler records the crashed thread's) as bare addresses, and
 * read only when the report is written, from the program's debug
 * information through elfutils' libdw:
 *
 *     catch (ErrorException& ex) {
 *         std::cerr << "Error: " + ex.getMessage() + "\n" + wantedPlace(lastThrowCalls());
 *     }
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_PRIVATE_STACKTRACEPRIV_H
#define SUPPORTLIB_PRIVATE_STACKTRACEPRIV_H

#include <cstdint>
#include <string>
#include <vector>

/// The code addresses of one moment's calls, innermost first, each pointing
/// into its call instruction (or, for the frame a signal interrupted, at the
/// instruction that faulted).
struct CallStack {
    static constexpr int kCapacity = 64;
    /// How many of the innermost calls are kept when there are more than
    /// kCapacity; the outermost ones fill the rest.
    static constexpr int kInnermost = 48;
    void* addresses[kCapacity];
    int count = 0;
    /// The calls left out between the innermost and the outermost ones.
    long skipped = 0;
};

/// One call of the program as its source tells it: the function (with its
/// parameter types when the debug information or the symbol has them), the
/// source file's path and the line; file empty and line 0 when the program
/// carries no line information.
struct SourceCall {
    std::string function;
    std::string file;
    int line = 0;
    /// True for a call of this library's own code, which reports leave out.
    bool library = false;
};

/// Records the calling thread's calls at this moment, innermost first, the
/// caller's own frame included: all of them when they are at most
/// CallStack::kCapacity, else the kInnermost innermost and the outermost
/// ones, and how many were left out between them. Takes no lock
/// and allocates nothing, so a signal handler may call it: from there it
/// goes on through the signal's frame into the interrupted code.
void recordCalls(CallStack& into);

/// Makes the calling function a catcher of escapes, and from now on records
/// the calling thread's throws only when such a catcher is about to catch
/// them (the calls are then still all on the stack): a throw that the
/// program catches itself costs nothing more. Call at the start of the
/// function whose handlers report what escaped the program; a throw that no
/// handler catches ends in a crash report, which has the place itself.
void recordThrowsWhenCaughtByCaller();

/// For the program's throws (throwhook.cpp), before the C++ library's own
/// throw: records the thrower's calls unless the calling thread records
/// them only on escape.
void recordThrow();

/// For the search for a handler (throwhook.cpp), when the handler is found
/// in the function that starts at `function`, with the thrower's calls still
/// on the stack: records them when the thread records its throws on escape
/// and that function is a catcher of escapes.
void recordThrowCaughtBy(uintptr_t function);

/// The calls recorded at the last throw on the calling thread (every throw
/// of the program records them, or, once recordThrowsWhenCaughtByCaller has
/// run, every throw that a catcher of escapes catches); empty before then.
const CallStack& lastThrowCalls();

/// For the fatal-signal handler: records the calling thread's calls as the
/// crash's, the first time only, however many threads crash. Safe in a
/// signal handler.
void recordCrashCalls();

/// The calls recorded by recordCrashCalls(); empty before a crash.
const CallStack& crashCalls();

/// The calls of `calls` that are in the program's own source files,
/// innermost first, inlined calls as calls of their own: frames of this
/// library, of the C++ library and of the system are left out, and so are
/// frames outside the executable. Without line information a frame of the
/// executable gives its function alone; a stripped executable gives none.
/// Empty when the debug information cannot be read.
std::vector<SourceCall> programsOwnCalls(const CallStack& calls);

/// The place for a report, at most ten lines: for each call of
/// programsOwnCalls, "  at " + function + " (" + file name + ":" + line +
/// ")" (the parenthesis left out without line information) and a newline;
/// a run of the same call (an endless recursion) shows once, followed by
/// "  … N more calls of " and the call; when more than ten lines remain, the
/// six innermost, "  … N more calls" and the three outermost (down to Main);
/// "" when no call is known.
/// progress, when given, is called at each step of the reading.
std::string placeLines(const CallStack& calls, void (*progress)() = nullptr);

/// From now on every report shows its place (the console calls it as it
/// starts).
void showPlaceInReports();

/// placeLines(calls) once showPlaceInReports() has run or when the
/// environment variable ERROR_PLACE exists (even empty); "" otherwise, so
/// that a program without the console reports exactly its message.
std::string wantedPlace(const CallStack& calls);

#endif
