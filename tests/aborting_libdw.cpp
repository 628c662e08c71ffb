// Built as a "libdw.so.1" that aborts as it is loaded: it stands in for a
// libdw that crashes while a crash report reads the place.
#include <cstdlib>

namespace {

__attribute__((constructor)) void abortAsLoaded() { std::abort(); }

}  // namespace
