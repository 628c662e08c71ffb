// A small paint program: drag in the window to draw, click to change the
// colour (the square in the top-left corner shows it), and a cursor blinks
// where the next stroke starts. Escape ends it.
//
// When the environment variable PAINT_TICKS holds a number N, the program
// ends after N blinks, so that it can run unattended.
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>

#include "gevents.h"
#include "gwindow.h"

namespace {

const char* const kColors[] = {"BLACK", "RED", "BLUE", "GREEN", "ORANGE", "MAGENTA"};
const int kColorCount = int(sizeof kColors / sizeof kColors[0]);
const double kBlinkMilliseconds = 400;
const int kCursorSize = 7;
const int kSwatchSize = 20;

// Where the cursor blinks, and whether it shows now; the painter reads them
// on the window's thread.
std::atomic<int> cursorX{250};
std::atomic<int> cursorY{150};
std::atomic<bool> cursorShown{false};

// Drawn over the picture at every repaint, so the cursor never marks it.
void drawCursor(GWindow& gw) {
    if (!cursorShown) return;
    int half = kCursorSize / 2;
    gw.fillRect(cursorX - half, cursorY - half, kCursorSize - 1, kCursorSize - 1);
}

void drawSwatch(GWindow& gw) { gw.fillRect(4, 4, kSwatchSize, kSwatchSize); }

void moveCursor(double x, double y) {
    cursorX = int(x);
    cursorY = int(y);
}

// The blinks to show before the program ends: -1 for as many as it takes.
int blinkLimit() {
    const char* limit = std::getenv("PAINT_TICKS");
    return limit != nullptr ? std::atoi(limit) : -1;
}

class Paint {
public:
    explicit Paint(GWindow& gw) : gw(gw) {
        gw.setColor(kColors[color]);
        drawSwatch(gw);
        gw.setPainter(drawCursor);
    }

    void handle(const GMouseEvent& e) {
        switch (e.getEventType()) {
            case MOUSE_PRESSED:
                moveCursor(e.getX(), e.getY());
                break;
            case MOUSE_DRAGGED:
                gw.drawLine(cursorX, cursorY, e.getX(), e.getY());
                moveCursor(e.getX(), e.getY());
                break;
            case MOUSE_CLICKED:
                color = (color + 1) % kColorCount;
                gw.setColor(kColors[color]);
                drawSwatch(gw);
                break;
            default:
                break;
        }
    }

    void blink() {
        cursorShown = !cursorShown;
        gw.repaint();
    }

private:
    GWindow& gw;
    int color = 0;
};

}  // namespace

int Main() {
    GWindow gw;
    gw.setWindowTitle("Paint");
    std::cout << "Drag in the window to draw; click to change the colour." << std::endl;
    Paint paint(gw);
    int blinksLeft = blinkLimit();
    startIntervalTimer(kBlinkMilliseconds);
    while (blinksLeft != 0) {
        GEvent e;
        waitForEvent(e);
        GKeyEvent key(e);
        if (key && key.getEventType() == KEY_PRESSED && key.getKey() == ESCAPE_KEY) break;
        if (e.getEventClass() == MOUSE_EVENT) paint.handle(GMouseEvent(e));
        if (e.getEventClass() == TIMER_EVENT) {
            paint.blink();
            if (blinksLeft > 0) --blinksLeft;
        }
    }
    stopIntervalTimer();
    return 0;
}
