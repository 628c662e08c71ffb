// An entry that runs Main through the main wrapper on this thread and exits
// with the wrapper's result, so that tests can see what the wrapper returns.
#include "startup.h"

int main() {
    _mainFlags = 1;
    return mainWrapper();
}
