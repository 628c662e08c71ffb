#include "startup.h"

#include "crashreport.h"
#include "error.h"
#include "private/commandlinepriv.h"
#include "private/stacktracepriv.h"

int _mainFlags = 0;
bool gErrorEscapedMain = false;

namespace {

// The arguments that startupMain will get, noted before the program's
// objects at file scope are made; null for a program with a main() of its own.
int aheadArgc = 0;
char** aheadArgv = nullptr;

}  // namespace

void expectStartupMain(int argc, char** argv) {
    rememberCommandLine(argc, argv);
    aheadArgc = argc;
    aheadArgv = argv;
}

bool startupMainAhead(int& argc, char**& argv) {
    if (aheadArgv == nullptr || _mainFlags != 0) return false;
    argc = aheadArgc;
    argv = aheadArgv;
    return true;
}

int mainWrapper() {
    recordThrowsWhenCaughtByCaller();
    _errorsAreCatchable = true;
    try {
        return Main();
    } catch (ErrorException&) {
        reportEscapedException();
        gErrorEscapedMain = true;
        return 1;
    }
}
