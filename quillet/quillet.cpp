// quillet: reads marbet-data.txt token by token and prints its JSON integers.
#include <iostream>

#include "startup.h"

int main(int argc, char** argv) {
    _mainFlags = 1;
    startupMain(argc, argv);
}

int Main() {
    std::cout << "quillet: the JSON element reader is not built yet." << std::endl;
    return 0;
}
