// A program linked with the console stubs instead of the console module.
#include <iostream>

#include "console.h"

int Main() {
    setConsoleSize(1000, 700);
    setConsoleFont("Courier-BOLD-18");
    std::cout << "settings ignored" << std::endl;
    return 0;
}
