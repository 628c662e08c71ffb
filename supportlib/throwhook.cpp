// The C++ runtime's two hooks on a throw, taken over in the executable
// (these definitions come before the C++ library's own): every throw of the
// program comes to __cxa_throw first, and the search for its handler asks
// __gxx_personality_v0 about each frame. Both tell stacktrace.cpp, which
// records the calls, and go on to the library's own. The throw jumps on, so
// that no frame of it is left for the exception to unwind: hence a source
// of its own, without <cxxabi.h>, whose declaration (one that never
// returns) would keep that frame. The personality routine, which every
// program's code names, also brings this file into every program.
#include <dlfcn.h>
#include <unwind.h>

#include <cstdint>
#include <typeinfo>

#include "private/stacktracepriv.h"

namespace __cxxabiv1 {

extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    using Throw = void (*)(void*, std::type_info*, void (*)(void*));
    static const Throw libraryThrow = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    recordThrow();
    return libraryThrow(object, type, destroy);
}

extern "C" _Unwind_Reason_Code __gxx_personality_v0(int version, _Unwind_Action actions,
                                                    _Unwind_Exception_Class exceptionClass,
                                                    _Unwind_Exception* exception,
                                                    _Unwind_Context* context) {
    using Personality = _Unwind_Reason_Code (*)(int, _Unwind_Action, _Unwind_Exception_Class,
                                                _Unwind_Exception*, _Unwind_Context*);
    static const Personality libraryPersonality =
        reinterpret_cast<Personality>(dlsym(RTLD_NEXT, "__gxx_personality_v0"));
    _Unwind_Reason_Code found =
        libraryPersonality(version, actions, exceptionClass, exception, context);
    if ((actions & _UA_SEARCH_PHASE) && found == _URC_HANDLER_FOUND) {
        recordThrowCaughtBy(_Unwind_GetRegionStart(context));
    }
    return found;
}

}  // namespace __cxxabiv1
