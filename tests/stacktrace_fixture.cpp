// See stacktrace_fixture.h. The tests find the lines by their markers.
#include "stacktrace_fixture.h"

#include <cstdlib>
#include <stdexcept>

#include "vector.h"

namespace {
CallStack* sortRecord = nullptr;
}

__attribute__((noinline)) void innermost(CallStack& into) {
    recordCalls(into);  // line: record
    asm volatile("");
}

void recordTwoDeep(CallStack& into) {
    innermost(into);  // line: innermost-call
    asm volatile("");
}

__attribute__((always_inline)) inline void inlinedRecorder(CallStack& into) {
    recordCalls(into);  // line: inlined-record
    asm volatile("");
}

void recordThroughInlined(CallStack& into) {
    inlinedRecorder(into);  // line: inlined-call
    asm volatile("");
}

__attribute__((noinline)) int recurse(CallStack& into, int depth) {
    if (depth == 0) {
        recordCalls(into);  // line: recurse-record
        asm volatile("");
        return 0;
    }
    int below = recurse(into, depth - 1);  // line: recurse-call
    // Keeps each call a call of its own: the compiler would make a loop.
    asm volatile("" : "+r"(below));
    return below + 1;
}

void recordRecursing(CallStack& into, int depth) {
    recurse(into, depth);  // line: recursing
    asm volatile("");
}

int compareRecording(const void* a, const void* b) {
    if (sortRecord != nullptr) recordCalls(*sortRecord);  // line: compare
    sortRecord = nullptr;
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

void recordFromSort(CallStack& into) {
    int numbers[] = {3, 1, 2};
    sortRecord = &into;
    std::qsort(numbers, 3, sizeof(int), compareRecording);  // line: sort
    asm volatile("");
}

int readPastEnd() {
    Vector<int> numbers(3, 0);
    return numbers[5];  // line: past-end
}

__attribute__((noinline)) void thrower() {
    throw std::runtime_error("thrown by the program");  // line: throw
}

void throwFromHelper() {
    thrower();  // line: thrower-call
    asm volatile("");
}

void writeThrough(int* pointer) {
    *pointer = 1;  // line: null-write
}

CallStack callsOfEscape(void (*fail)()) {
    recordThrowsWhenCaughtByCaller();
    try {
        fail();
    } catch (...) {
        return lastThrowCalls();
    }
    return lastThrowCalls();
}

void throwAndCatchInside() {
    try {
        thrower();
    } catch (std::runtime_error&) {
    }
}
