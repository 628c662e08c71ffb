// The library's side of the frames benchmark (frame_watch, run by
// gwindow_bench.sh): a 500 x 300 window that draws, until it is killed,
// either whole frames with a repaint() after each as fast as it can
// (FRAME_LOOP=uncapped: clear, 30 strips of one colour, a marker naming
// that colour) or the animation (FRAME_LOOP=paced: clear, 200 shapes,
// pause(16)).
#include <cstdlib>
#include <string>

#include "animationframe.h"
#include "gwindow.h"
#include "wholeframe.h"

int Main() {
    GWindow gw(500, 300);
    const char* mode = std::getenv("FRAME_LOOP");
    bool uncapped = mode != nullptr && std::string(mode) == "uncapped";
    for (int frame = 0;; ++frame) {
        if (uncapped) {
            gw.clear();
            wholeframe::draw(gw, frame);
            repaint();
        } else {
            animationframe::draw(gw, frame);
            pause(16);
        }
    }
}
