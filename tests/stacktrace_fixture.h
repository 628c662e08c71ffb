// Functions of a "student's" source file for the tests of the failure
// place: each marked line of stacktrace_fixture.cpp ends with a comment
// "// line: NAME", which the tests look up.
#ifndef TESTS_STACKTRACE_FIXTURE_H
#define TESTS_STACKTRACE_FIXTURE_H

#include "private/stacktracepriv.h"

/// Records the calls from inside innermost(), which it calls.
void recordTwoDeep(CallStack& into);
/// Records the calls from inside a function inlined into this one.
void recordThroughInlined(CallStack& into);
/// Records the calls `depth` calls of recurse() deep.
void recordRecursing(CallStack& into, int depth);
/// Records the calls from a comparison function that the C library's qsort
/// calls.
void recordFromSort(CallStack& into);
/// Reads past the end of a Vector: fails through error().
int readPastEnd();
/// Throws std::runtime_error from its helper thrower().
void throwFromHelper();
/// Calls fail as a catcher of escapes (recordThrowsWhenCaughtByCaller) and
/// returns the calls recorded for what escaped it, or none.
CallStack callsOfEscape(void (*fail)());
/// Throws from thrower() and catches it itself.
void throwAndCatchInside();
/// Writes through the pointer, which the tests make point nowhere.
void writeThrough(int* pointer);
/// In a source without line information: throws std::runtime_error.
void throwWithoutLines();

#endif
