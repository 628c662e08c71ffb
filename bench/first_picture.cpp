// The library's side of the first-content benchmark: a 500 x 300 window
// filled with #3366CC at once, then a wait until the program is killed.
#include "gwindow.h"

int Main() {
    GWindow gw(500, 300);
    gw.setColor("#3366CC");
    gw.fillRect(0, 0, 499, 299);
    gw.repaint();
    pause(60000);
    return 0;
}
