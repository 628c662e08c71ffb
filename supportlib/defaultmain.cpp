// The process entry for programs that supply only Main(). It sits alone in
// its object file so that a program defining its own main() never pulls it in.
#include "crashreport.h"
#include "mainwrapper.h"
#include "startup.h"

// Runs ahead of the program's own objects at file scope (constructors of
// this priority come first), with the arguments that main() will get: a
// graphics window made by one of them then belongs to the console, which it
// reaches through the frame's Host; and a crash or an escaping exception in
// one of them is reported.
__attribute__((constructor(101))) static void announceStartupMain(int argc, char** argv, char**) {
    installFrameHost();
    expectStartupMain(argc, argv);
    reportFailuresBeforeMain();
}

int main(int argc, char** argv) {
    _mainFlags = 1;
    startupMain(argc, argv);
}
