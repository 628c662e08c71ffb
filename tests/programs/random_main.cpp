// Writes twelve dice-like numbers, randomInteger(1, 100), on one line: the
// random tests run it with and without RANDOM_SEED.
#include <iostream>

#include "random.h"
#include "startup.h"

int Main() {
    for (int i = 0; i < 12; i++) std::cout << (i > 0 ? " " : "") << randomInteger(1, 100);
    std::cout << std::endl;
    return 0;
}
