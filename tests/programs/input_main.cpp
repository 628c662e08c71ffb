// Reads one answer of each kind with the readers of input.h and writes what
// it got: the input tests run it in every mode.
#include <iostream>
#include <string>

#include "input.h"
#include "startup.h"

int Main() {
    int integer = readInteger("Integer: ");
    double real = readReal("Real: ");
    bool yes = readYesOrNo("Yes or no? ");
    std::string line = readLine("Line: ");
    std::cout << "got " << integer << " " << real << " " << (yes ? "yes" : "no") << " [" << line
              << "]" << std::endl;
    return 0;
}
