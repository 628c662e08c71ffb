#include "commandline.h"

#include <string>

#include "private/commandlinepriv.h"

namespace {

/// The arguments kept at start-up: written once before any other thread
/// runs, only read afterwards. Made at first use, so that the start-up,
/// which runs before the objects at file scope, can fill it.
struct CommandLine {
    Vector<std::string> arguments;
    bool kept = false;
};

CommandLine& commandLine() {
    static CommandLine theCommandLine;
    return theCommandLine;
}

}  // namespace

void rememberCommandLine(int argc, char** argv) {
    CommandLine& line = commandLine();
    if (line.kept) return;
    for (int i = 1; i < argc && argv[i] != nullptr; i++) line.arguments.add(argv[i]);
    line.kept = true;
}

Vector<std::string> commandLineArguments() { return commandLine().arguments; }
