// quillet's Main run through the main wrapper on this thread, errors
// catchable, the way the console runs it. quillet's own process entry is
// renamed out of the way; the headers come first so that the rename touches
// nothing else.
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "console.h"
#include "error.h"
#include "startup.h"
#include "strlib.h"
#include "tokenscanner.h"

#define main quilletProcessEntry
#include "quillet/quillet.cpp"
#undef main

int main() {
    _mainFlags = 1;
    return mainWrapper();
}
