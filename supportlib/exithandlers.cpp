#include "exithandlers.h"

#include <cxxabi.h>
#include <dlfcn.h>

// The executable's handle, from the C runtime's start files: the program's
// code registers its exit-time handlers under it.
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;

namespace {

// The handle under which the library's own objects register their
// destructors.
char libraryHandle;

using Registration = int (*)(void (*)(void*), void*, void*);

}  // namespace

// The library's objects reach this instead of the C++ runtime's
// __cxa_atexit (the build renames their calls): their destructors join the
// C library's list, in their order among the program's, under the library's
// handle. dlsym finds the C library's function, or a sanitizer's in front of
// it; without one the object is never destroyed, which nothing needs.
extern "C" int supportlib_register_at_exit(void (*destroy)(void*), void* object, void*) {
    static const auto registerAtExit =
        reinterpret_cast<Registration>(dlsym(RTLD_NEXT, "__cxa_atexit"));
    return registerAtExit != nullptr ? registerAtExit(destroy, object, &libraryHandle) : 0;
}

void runProgramsExitHandlers() { abi::__cxa_finalize(&__dso_handle); }
