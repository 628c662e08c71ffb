// A complete program on the library: it supplies Main and nothing else.
#include <iostream>
#include <string>

#include "strlib.h"

int Main() {
    std::string name;
    std::cout << "What is your name? ";
    std::getline(std::cin, name);
    std::cout << "Hello, " << trim(name) << "!" << std::endl;
    return 0;
}
