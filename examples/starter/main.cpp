// Your program. The library supplies main and calls Main: in a console
// window of its own, or in the terminal when NOCONSOLE is set.
#include <iostream>
#include <string>

#include "strlib.h"

int Main() {
    std::cout << "Hello from your new program!" << std::endl;
    std::cout << "2 + 2 = " << integerToString(2 + 2) << std::endl;
    return 0;
}
