// Writes its command-line arguments, each in brackets, on one line: the
// command-line tests run it in every mode.
#include <iostream>
#include <string>

#include "commandline.h"
#include "startup.h"

int Main() {
    Vector<std::string> arguments = commandLineArguments();
    std::cout << arguments.size();
    for (const std::string& argument : arguments) std::cout << " [" << argument << "]";
    std::cout << std::endl;
    return 0;
}
