// Programs for the events' whole-program tests, chosen by the environment
// variable EVENTS_ACTION:
// - "log" (a window on a display): writes every mouse event it gets, one
//   line each, to the file that EVENTS_LOG names: the event's text, then
//   "current" when it carries the window made last.
// - "keys": the same for key events, each as its type's name and its code.
// - "both": the same for mouse and key events.
// - "greet": waits for a click in its window, then reads a name from the
//   console and greets it.
// - "play": logs two typed keys ("typed" and the character), reads a name
//   from the console after the prompt "name? " and logs it ("name" and the
//   name), then logs two typed keys more.
// - "readahead": reads a line and logs it ("line" and the line), logs
//   "busy" and reads nothing until the file named EVENTS_LOG with ".gate"
//   added exists; then reads two lines back to back and logs them, then
//   waits for one typed key and logs it. "readaheadpoll": the same, the key
//   found by polling getNextEvent without a pause.
// - "echo": writes "got " and each line read from standard input.
// - "repaints": prints how many repaints each kind of read asked for.
// - "endless": draws a black square at (10, 10), prints three lines and then
//   never ends, for a grader's timeout.
// - "dots": draws a black square of 5 x 5 pixels round each click, for ever.
// - "frames": an animation of 240 frames, each followed by pause(16): frame k
//   draws a black column at x = 2k. "ticks": the same with a tick of a 16 ms
//   interval timer after each frame instead of the pause.
// - "square": draws a black square at (10, 10) and returns.
// - "lines": prints 3,000 numbered lines, asks for a name, greets it and
//   says "done" on standard error.
// - "ask": asks for a whole number until a line is one (a line that is not
//   one is caught as an ErrorException and said), then prints it and the
//   working directory; at the end of input an uncaught error.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "error.h"
#include "gevents.h"
#include "gwindow.h"
#include "strlib.h"

namespace {

std::string describe(const GMouseEvent& e) { return e.toString(); }

std::string describe(const GKeyEvent& e) {
    static const char* const names[] = {"KEY_PRESSED", "KEY_RELEASED", "KEY_TYPED"};
    return names[e.getEventType()] + (" " + std::to_string(e.getKey()));
}

template <typename Event>
std::string describe(const Event& e, const GWindow& gw) {
    return describe(e) + (e.getWindow() == &gw ? " current" : "");
}

std::string describe(const GEvent& e, const GWindow& gw) {
    if (e.getEventClass() == MOUSE_EVENT) return describe(GMouseEvent(e), gw);
    return describe(GKeyEvent(e), gw);
}

// Logs every event of the class of Event that the program reads (of the
// mouse and the keys for GEvent).
template <typename Event>
[[noreturn]] void logEvents() {
    GWindow gw;
    gw.setWindowTitle("Events");
    std::cout << "Logging events" << std::endl;  // shows the console
    std::ofstream log(std::getenv("EVENTS_LOG"));
    while (true) {
        Event e;
        waitForEvent(e);
        log << describe(e, gw) << std::endl;
    }
}

void greetAfterClick() {
    GWindow gw;
    gw.setWindowTitle("Events");
    std::cout << "Click the window, then type your name." << std::endl;
    waitForClick();
    std::string name;
    std::getline(std::cin, name);
    std::cout << "Hello, " << name << std::endl;
}

void logTypedKeys(std::ofstream& log, int count) {
    while (count > 0) {
        GKeyEvent e;
        waitForEvent(e);
        if (e.getEventType() != KEY_TYPED) continue;
        log << "typed " << e.getChar() << std::endl;
        --count;
    }
}

void playAskAndPlay() {
    GWindow gw;
    gw.setWindowTitle("Events");
    std::cout << "Type two keys in the window." << std::endl;
    std::ofstream log(std::getenv("EVENTS_LOG"));
    logTypedKeys(log, 2);
    std::cout << "name? ";
    std::string name;
    std::getline(std::cin, name);
    log << "name " << name << std::endl;
    logTypedKeys(log, 2);
}

void logLineRead(std::ofstream& log) {
    std::string line;
    std::getline(std::cin, line);
    log << "line " << line << std::endl;
}

// Polls for a typed key without pausing, as a busy game loop does.
void logTypedKeyPolled(std::ofstream& log) {
    GKeyEvent e;
    while (!getNextEvent(e) || e.getEventType() != KEY_TYPED) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    log << "typed " << e.getChar() << std::endl;
}

void readAhead(bool poll) {
    GWindow gw;
    gw.setWindowTitle("Events");
    std::string logPath = std::getenv("EVENTS_LOG");
    std::ofstream log(logPath);
    logLineRead(log);
    log << "busy" << std::endl;
    while (!std::filesystem::exists(logPath + ".gate")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    logLineRead(log);
    logLineRead(log);
    if (poll) {
        logTypedKeyPolled(log);
    } else {
        logTypedKeys(log, 1);
    }
}

void echoInput() {
    for (std::string line; std::getline(std::cin, line);) std::cout << "got " << line << std::endl;
}

int paints = 0;

void countPaint(GWindow&) { ++paints; }

// Prints what and the repaints that read asked for.
void reportRepaints(const char* what, void (*read)()) {
    int before = paints;
    read();
    std::cout << what << " " << paints - before << std::endl;
}

void readRepaints() {
    {
        GWindow gw;
        gw.setPainter(countPaint);
        reportRepaints("getNextEvent", [] {
            postEvent(GTimerEvent(TIMER_TICKED));
            GEvent e;
            getNextEvent(e);
        });
        reportRepaints("waitForEvent", [] {
            postEvent(GTimerEvent(TIMER_TICKED));
            GEvent e;
            waitForEvent(e);
        });
        reportRepaints("waitForEvent(GMouseEvent&) past two ticks", [] {
            postEvent(GTimerEvent(TIMER_TICKED));
            postEvent(GTimerEvent(TIMER_TICKED));
            postEvent(GMouseEvent(MOUSE_CLICKED, nullptr, 1, 2));
            GMouseEvent e;
            waitForEvent(e);
        });
    }
    reportRepaints("waitForEvent without a current window", [] {
        postEvent(GTimerEvent(TIMER_TICKED));
        GEvent e;
        waitForEvent(e);
    });
}

[[noreturn]] void runForEver() {
    GWindow gw;
    gw.fillRect(10, 10, 20, 20);
    std::cout << "one\ntwo\nthree\n";  // left in the buffer of a pipe or a file
    while (true) pause(10);
}

[[noreturn]] void drawDots() {
    GWindow gw;
    gw.setWindowTitle("Events");
    while (true) {
        GMouseEvent click;
        waitForClick(click);
        gw.fillRect(click.getX() - 2, click.getY() - 2, 5, 5);
    }
}

void drawFrames(bool withTimer) {
    GWindow gw;
    const int frames = 240;
    if (withTimer) startIntervalTimer(16, frames);
    for (int frame = 0; frame < frames; ++frame) {
        gw.fillRect(2 * frame, 0, 1, 300);
        if (withTimer) {
            GEvent tick;
            waitForEvent(tick);
        } else {
            pause(16);
        }
    }
}

void printLinesThenGreet() {
    for (int i = 1; i <= 3000; ++i) std::cout << "line " << i << "\n";
    std::cout << "Name? " << std::flush;
    std::string name;
    std::getline(std::cin, name);
    std::cout << "Hello, " << name << std::endl;
    std::cerr << "done" << std::endl;
}

void askForANumber() {
    while (true) {
        std::cout << "Number? " << std::flush;
        std::string line;
        if (!std::getline(std::cin, line)) error("no number given");
        try {
            int number = stringToInteger(line);
            std::cout << "got " << number << " in " << std::filesystem::current_path().string()
                      << std::endl;
            return;
        } catch (ErrorException& e) {
            std::cout << "again: " << e.getMessage() << std::endl;
        }
    }
}

}  // namespace

int Main() {
    const char* action = std::getenv("EVENTS_ACTION");
    std::string which = action != nullptr ? action : "";
    if (which == "log") logEvents<GMouseEvent>();
    if (which == "keys") logEvents<GKeyEvent>();
    if (which == "greet") greetAfterClick();
    if (which == "both") logEvents<GEvent>();
    if (which == "play") playAskAndPlay();
    if (which == "readahead" || which == "readaheadpoll") readAhead(which == "readaheadpoll");
    if (which == "echo") echoInput();
    if (which == "repaints") readRepaints();
    if (which == "endless") runForEver();
    if (which == "dots") drawDots();
    if (which == "frames" || which == "ticks") drawFrames(which == "ticks");
    if (which == "square") GWindow().fillRect(10, 10, 20, 20);
    if (which == "lines") printLinesThenGreet();
    if (which == "ask") askForANumber();
    return 0;
}
