// Every throw of the program comes here first: this definition takes the
// place of the C++ library's in the executable. It records the thrower's
// calls as stacktrace.cpp decides and jumps on to the C++ library's own
// throw, leaving no frame of its own on the stack that the exception then
// unwinds. In a source of its own, without <cxxabi.h>, whose declaration
// (one that never returns) would keep the frame as a call instead.
#include <dlfcn.h>

#include <typeinfo>

#include "private/stacktracepriv.h"

namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    using Throw = void (*)(void*, std::type_info*, void (*)(void*));
    static const Throw libraryThrow = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    recordThrow();
    return libraryThrow(object, type, destroy);
}
}  // namespace __cxxabiv1
