// A main() of the program's own, as quillet has: the library's process entry
// is then not linked in, and nothing runs ahead of the objects at file scope.
#include "startup.h"

int main(int argc, char** argv) {
    _mainFlags = 1;
    startupMain(argc, argv);
}
