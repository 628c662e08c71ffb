// Programs for the graphics window's whole-program tests, chosen by the
// environment variable TEST_ACTION.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "error.h"
#include "gwindow.h"

namespace {

int painted = 0;

void countPaint(GWindow&) { ++painted; }

// Each line: what was called, then its result or error message.
void report(const std::string& what, void (*call)()) {
    try {
        call();
        std::cout << what << ": ok" << std::endl;
    } catch (ErrorException& ex) {
        std::cout << what << ": " << ex.getMessage() << std::endl;
    }
}

void beforeAnyWindow() {
    _errorsAreCatchable = true;
    report("getWidth(1)", [] { GWindow(1).getWidth(); });
    report("getWidth(0)", [] { GWindow(0).getWidth(); });
    report("clear", [] { GWindow(1).clear(); });
    report("pause", [] { pause(10); });
    report("repaint", [] { repaint(); });
    std::cout << "resolution " << getScreenResolution() << std::endl;
    setWindowSize(800, 600);
    GWindow gw;
    std::cout << "size " << gw.getWidth() << "x" << gw.getHeight() << std::endl;
    std::cout << "screen " << getScreenWidth() << "x" << getScreenHeight() << " at "
              << getScreenResolution() << std::endl;
    std::cout << "title " << gw.getWindowTitle() << std::endl;
}

// Destroying the current window leaves repaint() with nothing to do.
void currentWindowGone() {
    GWindow first;
    first.setPainter(countPaint);
    {
        GWindow second;
        repaint();
    }
    repaint();
    first.repaint();
    std::cout << "painted " << painted << std::endl;
}

void exitInTheMiddle() {
    GWindow gw;
    gw.setColor("red");
    gw.fillRect(0, 0, 10, 10);
    exitGraphics();
    std::cout << "still running" << std::endl;
}

// Draws without asking for a repaint, then waits for a line of input.
void drawThenRead() {
    GWindow gw;
    gw.setWindowTitle("Reading");
    gw.setColor("red");
    gw.fillRect(0, 0, 99, 99);
    std::string line;
    std::getline(std::cin, line);
}

// Opens a window, then prints 2.5 through printf and "quit" through toupper.
void numbersAndCase() {
    GWindow gw;
    std::string word = "quit";
    for (char& ch : word) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    std::printf("%.2f %s\n", 2.5, word.c_str());
}

// Sets the font that TEST_FONT names and says which font that gives.
void fontFromTheEnvironment() {
    GWindow gw;
    gw.setFont(std::getenv("TEST_FONT"));
    std::cout << "font " << gw.getFont() << std::endl;
}

// A title of many megabytes, then one to look for, then a read that keeps
// the window until the test quits.
void longTitle() {
    GWindow gw;
    gw.setWindowTitle(std::string(17 << 20, 'x'));
    pause(300);
    gw.setWindowTitle(gw.getWindowTitle().size() == 17u << 20 ? "Kept whole" : "Cut");
    std::string line;
    std::getline(std::cin, line);
}

}  // namespace

int Main() {
    const char* action = std::getenv("TEST_ACTION");
    std::string which = action != nullptr ? action : "";
    if (which == "before") beforeAnyWindow();
    if (which == "currentgone") currentWindowGone();
    if (which == "exit") exitInTheMiddle();
    if (which == "read") drawThenRead();
    if (which == "locale") numbersAndCase();
    if (which == "font") fontFromTheEnvironment();
    if (which == "longtitle") longTitle();
    return 0;
}
