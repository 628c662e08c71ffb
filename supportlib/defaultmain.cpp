// The process entry for programs that supply only Main(). It sits alone in
// its object file so that a program defining its own main() never pulls it in.
#include "startup.h"

int main(int argc, char** argv) {
    _mainFlags = 1;
    startupMain(argc, argv);
}
