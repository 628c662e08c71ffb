#include "exithandlers.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdlib>

// The executable's handle, from the C runtime's start files: the program's
// code registers its exit-time handlers under it.
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;

namespace {

// The handle under which the library's own objects register their
// destructors.
char libraryHandle;

using Registration = int (*)(void (*)(void*), void*, void*);

// The C library's registration of an exit-time handler, or a sanitizer's in
// front of it; null should neither be found.
Registration cxaAtExit() {
    static const auto found = reinterpret_cast<Registration>(dlsym(RTLD_NEXT, "__cxa_atexit"));
    return found;
}

// Calls an atexit handler kept as the registration's argument, so that the
// handler is called through its own type.
void callAtExitHandler(void* handler) { reinterpret_cast<void (*)()>(handler)(); }

}  // namespace

// The library's objects reach this instead of the C++ runtime's
// __cxa_atexit (the build renames their calls): their destructors join the
// C library's list, in their order among the program's, under the library's
// handle. Without the C library's function the object is never destroyed,
// which nothing needs.
extern "C" int supportlib_register_at_exit(void (*destroy)(void*), void* object, void*) {
    Registration registerAtExit = cxaAtExit();
    return registerAtExit != nullptr ? registerAtExit(destroy, object, &libraryHandle) : 0;
}

// The program's atexit handlers, registered under the executable's handle as
// the destructors of its static objects are. The C library's own atexit,
// which the program would have otherwise, registers under the handle's
// value, which is none in a program built without position-independent
// code, and a thread sanitizer's registers under none at all. Hidden, so
// that it serves the executable's own calls only: exported, it would also
// take those of the shared libraries, the thread sanitizer's runtime among
// them, which then misses the ends of threads at a stop.
extern "C" __attribute__((visibility("hidden"))) int atexit(void (*handler)()) noexcept {
    Registration registerAtExit = cxaAtExit();
    if (registerAtExit == nullptr) return -1;
    return registerAtExit(callAtExitHandler, reinterpret_cast<void*>(handler), &__dso_handle);
}

void runProgramsExitHandlers() { abi::__cxa_finalize(&__dso_handle); }
