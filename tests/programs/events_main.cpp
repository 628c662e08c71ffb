// A graphics window that writes every mouse event it gets, one line each,
// to the file that the environment variable EVENTS_LOG names: the event's
// text, then "current" when it carries the window made last.
#include <cstdlib>
#include <fstream>

#include "gevents.h"
#include "gwindow.h"

int Main() {
    GWindow gw;
    gw.setWindowTitle("Events");
    std::ofstream log(std::getenv("EVENTS_LOG"));
    while (true) {
        GMouseEvent e;
        waitForEvent(e);
        log << e.toString() << (e.getWindow() == &gw ? " current" : "") << std::endl;
    }
}
