#include "mainwrapper.h"

#include <cstdlib>

#include "startup.h"

ConsoleTextView* gConsoleView = nullptr;

void startupMain(int argc, char** argv) {
    if (std::getenv("NOCONSOLE") != nullptr) {
        Main();
    } else {
        CustomApplicationMain(argc, argv);
    }
    std::exit(0);
}

// Until the console window exists, console mode runs the wrapped program on
// the process's own standard streams.
void CustomApplicationMain(int, char**) { mainWrapper(); }

// There is no console window to apply the values to yet.
void mmSetConsoleProps(int, int, int) {}
