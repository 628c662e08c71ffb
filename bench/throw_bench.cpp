// A throw and its catch through a few calls, with the library's recording of
// the thrower's calls and straight through the C++ library's own
// __cxa_throw: on a thread that the program started itself, where every
// throw is recorded, and on the thread of Main, where only a throw that
// escapes Main is (the main wrapper catches escapes).
#include <dlfcn.h>

#include <stdexcept>
#include <typeinfo>

#include "private/stacktracepriv.h"
#include "ratios.h"

extern "C" void* __cxa_allocate_exception(size_t size) noexcept;

namespace {

using Throw = void (*)(void*, std::type_info*, void (*)(void*));

void destroyError(void* error) { static_cast<std::runtime_error*>(error)->~runtime_error(); }

__attribute__((noinline)) void raiseOwn() { throw std::runtime_error("thrown"); }

__attribute__((noinline)) void raiseStandard() {
    static const Throw standardThrow = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    void* error = __cxa_allocate_exception(sizeof(std::runtime_error));
    new (error) std::runtime_error("thrown");
    standardThrow(error, const_cast<std::type_info*>(&typeid(std::runtime_error)), destroyError);
}

// Three calls deep, as from a student's helper into the library; the same
// frames for both throws.
__attribute__((noinline)) void throwThrough(int depth, void (*raise)()) {
    if (depth == 0) {
        raise();
    } else {
        throwThrough(depth - 1, raise);
    }
    asm volatile("");
}

__attribute__((noinline)) void throwAndCatch(benchmark::State& state, void (*raise)()) {
    for (auto _ : state) {
        try {
            throwThrough(3, raise);
        } catch (std::runtime_error& error) {
            benchmark::DoNotOptimize(error.what());
        }
    }
}

}  // namespace

void standardThrowAndCatch(benchmark::State& state) { throwAndCatch(state, raiseStandard); }

// Registered in this order, so that the thread records every throw until the
// second pair makes it the thread of a catcher of escapes.
int main(int argc, char** argv) {
    registerPair(
        "program's own thread", 6.0, [](benchmark::State& s) { throwAndCatch(s, raiseOwn); },
        standardThrowAndCatch);
    registerPair(
        "Main's thread", 1.1,
        [](benchmark::State& s) {
            recordThrowsWhenCaughtByCaller();
            throwAndCatch(s, raiseOwn);
        },
        standardThrowAndCatch);
    return runPairs(argc, argv, "recorded / standard throw", false);
}
