#include "startup.h"

#include "crashreport.h"
#include "error.h"
#include "private/stacktracepriv.h"

int _mainFlags = 0;
bool gErrorEscapedMain = false;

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
