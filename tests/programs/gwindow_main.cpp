// Programs for the graphics window's whole-program tests, chosen by the
// environment variable TEST_ACTION.
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "error.h"
#include "gwindow.h"
#include "private/gplatform.h"
#include "wholeframe.h"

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

// Says "exiting" without ending the line, then ends through exitGraphics;
// nothing after it may run.
void exitInTheMiddle() {
    GWindow gw;
    gw.setColor("red");
    gw.fillRect(0, 0, 10, 10);
    std::cout << "exiting";
    exitGraphics();
    std::cout << "still running" << std::endl;
}

// The same on a thread of the program's own.
void exitOnAnotherThread() {
    std::thread other(exitInTheMiddle);
    other.join();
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

bool exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// Draws whole frames with a repaint() after each until the file
// $HOME/frames-stop exists, while another thread reads what the window
// shows; then writes how many of those pictures were blank, whole and torn
// to $HOME/frames-result, and ends.
void repaintWholeFrames() {
    GWindow gw;
    gw.setWindowTitle("Frames");
    std::atomic<bool> drawing{true};
    int seen[3] = {0, 0, 0};
    std::thread reader([&] {
        while (drawing) {
            PixelCopy shown = copyShownPixels();
            auto at = [&](int x, int y) { return shown.at(x, y); };
            ++seen[int(wholeframe::classify(at))];
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::string home = std::getenv("HOME");
    std::string stop = home + "/frames-stop";
    for (int k = 0; k % 64 != 0 || !exists(stop); ++k) {
        wholeframe::draw(gw, k);
        repaint();
    }
    drawing = false;
    reader.join();
    std::ofstream(home + "/frames-result")
        << "blank " << seen[0] << " whole " << seen[1] << " torn " << seen[2] << std::endl;
    exitGraphics();
}

// Draws and returns, or fails, with no repaint asked.
void drawThenEnd(bool fail) {
    GWindow gw;
    gw.setWindowTitle("Ending");
    gw.setColor("blue");
    gw.fillRect(0, 0, 99, 99);
    if (fail) error("the program gives up");
}

// Draws the image that TEST_IMAGE names.
void drawTheImage() {
    GWindow gw;
    gw.drawImage(std::getenv("TEST_IMAGE"), 0, 0);
}

std::atomic<int> paints{0};

// A painter that draws a green square and asks for a repaint, which asks
// for nothing.
void paintAndRepaint(GWindow& gw) {
    ++paints;
    gw.setColor("green");
    gw.fillRect(20, 0, 10, 10);
    repaint();
}

// A painter that would sleep a minute, which fails.
void paintAndPause(GWindow&) {
    ++paints;
    pause(60000);
}

// A red square and the painter, shown once before Main ends.
void redSquareAndPainter(void (*painter)(GWindow&)) {
    GWindow gw;
    gw.setColor("red");
    gw.fillRect(0, 0, 10, 10);
    gw.setPainter(painter);
    repaint();
}

// Draws a red square, sets the painter and asks once for a repaint; waits
// for its first paint and a little more, asking for nothing, then says how
// many paints there were and ends.
void paintOnce(void (*painter)(GWindow&)) {
    redSquareAndPainter(painter);
    for (int i = 0; i < 2000 && paints == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::cout << "paints " << paints << std::endl;
    exitGraphics();
}

std::atomic<bool> mainEnded{false};

// A painter that draws a green square, and fails once Main has ended.
void failAtTheEnd(GWindow& gw) {
    gw.setColor("green");
    gw.fillRect(20, 0, 10, 10);
    if (mainEnded) error("the painter gives up");
}

void throwFromPainter(GWindow&) { throw 42; }

// A prompt left in the output buffer, then a painter that throws at once.
void painterThrowsAfterPrompt() {
    std::cout << "Enter a number: ";
    GWindow gw;
    gw.setPainter(throwFromPainter);
    repaint();
    std::cout << "after" << std::endl;
}

void painterFailsAtTheEnd() {
    redSquareAndPainter(failAtTheEnd);
    mainEnded = true;
}

// A painter in light gray, by a name too long for a string's own bytes,
// drawn again by the snapshot at exit.
void paintInALongColour(GWindow& gw) {
    gw.setColor("L i g h t   G r a y");
    gw.fillRect(20, 0, 10, 10);
}

// A painter that writes a word, drawn again by the snapshot at exit.
void paintAWord(GWindow& gw) {
    gw.setColor("light gray");
    gw.fillRect(20, 0, 10, 10);
    gw.setColor("black");
    gw.setFont("Serif-12");
    gw.drawString("word", 40, 40);
}

// A window of the size TEST_SIZE gives ("800x600"), titled "Sized", that
// stays until the console's input ends.
void sizedWindow() {
    double width = 0, height = 0;
    char by = 0;
    std::istringstream(std::getenv("TEST_SIZE")) >> width >> by >> height;
    GWindow gw(width, height);
    gw.setWindowTitle("Sized");
    std::cout << "sized" << std::endl;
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
    if (which == "exitthread") exitOnAnotherThread();
    if (which == "read") drawThenRead();
    if (which == "locale") numbersAndCase();
    if (which == "font") fontFromTheEnvironment();
    if (which == "longtitle") longTitle();
    if (which == "frames") repaintWholeFrames();
    if (which == "return") drawThenEnd(false);
    if (which == "fail") drawThenEnd(true);
    if (which == "image") drawTheImage();
    if (which == "painterrepaints") paintOnce(paintAndRepaint);
    if (which == "painterpauses") paintOnce(paintAndPause);
    if (which == "painterfailsatend") painterFailsAtTheEnd();
    if (which == "painterthrowsafterprompt") painterThrowsAfterPrompt();
    if (which == "sized") sizedWindow();
    if (which == "painterlongcolour") redSquareAndPainter(paintInALongColour);
    if (which == "painterword") redSquareAndPainter(paintAWord);
    return 0;
}
