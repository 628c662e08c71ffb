// A graphics window made at file scope, before main() runs, as students
// write it: titled and drawn into there, then drawn into again by Main,
// which says the window's title and font.
#include <iostream>

#include "gwindow.h"

namespace {

GWindow gw(200, 100);

// A red square drawn before Main.
struct DrawnEarly {
    DrawnEarly() {
        gw.setWindowTitle("Made early");
        gw.setColor("red");
        gw.fillRect(0, 0, 10, 10);
    }
} drawnEarly;

}  // namespace

// A blue square and a word beside the red one.
int Main() {
    gw.setColor("blue");
    gw.fillRect(20, 0, 10, 10);
    gw.drawString("late", 20, 50);
    std::cout << gw.getWindowTitle() << ", " << gw.getFont() << std::endl;
    return 0;
}
