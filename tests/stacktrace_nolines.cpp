// A source built without line information (see CMakeLists.txt).
#include <stdexcept>

#include "stacktrace_fixture.h"

void throwWithoutLines() { throw std::runtime_error("thrown without lines"); }
