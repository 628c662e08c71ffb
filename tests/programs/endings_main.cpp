// A student's program that ends badly in the way TEST_ACTION names, for the
// tests that every failure ends the program and says so, in the console and
// without it. Each prints "before" first.
//   TEST_ACTION=freetwice    frees an array twice (the C library aborts
//                            inside free, with the heap's lock taken)
//   TEST_ACTION=recursion    recurses without end
//   TEST_ACTION=<thread>:<one of these>
//                            the same on a std::thread ("thread:") or a
//                            pthread ("pthread:"), which Main joins
//   TEST_ACTION=drawing:<throw|exit|crash>
//                            Main draws and repaints without pause while a
//                            std::thread
//                            throws, calls exit(5) or writes through a null
//                            pointer
//   TEST_ACTION=painter      opens a graphics window whose painter writes
//                            through a null pointer
//   TEST_ACTION=unsynced     turns off the C++ streams' sharing of stdio's
//                            buffer, prints 1,000 lines with std::cout
//                            without flushing, creates the file TEST_GATE and
//                            waits for a signal
//   TEST_ACTION=atexit       returns from Main; an atexit handler and a static
//                            object's destructor print a line each
//   TEST_ACTION=atexit:exit  the same, but Main calls exit(3)
//   TEST_ACTION=atexit:crash  the same, with a second atexit handler (which
//                            runs first) that writes through a null pointer
//   TEST_ACTION=atexit:painter  the same after opening a graphics window
//                            whose painter fills a square red while a
//                            static object is whole, blue once it is not
// and before Main, in an initialiser at file scope:
//   TEST_EARLY=null          writes through a null pointer
//   TEST_EARLY=throw         throws a std::runtime_error
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "gwindow.h"

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Where a field at offset 16 of a null pointer lies, in the page that is
// never mapped; neither the compiler nor the undefined behaviour sanitizer
// sees it.
int* nullField() { return reinterpret_cast<int*>(std::strtoul("16", nullptr, 10)); }

int failEarlyIfAsked() {
    std::string early = variable("TEST_EARLY");
    if (early == "null") *nullField() = 1;                        // line: early-null
    if (early == "throw") throw std::runtime_error("too early");  // line: early-throw
    return 0;
}

void nullPainter(GWindow&) {
    *nullField() = 1;  // line: painter-null
}

// Whether the static object that the painter draws from is still whole.
std::atomic<bool> paletteWhole{false};

struct Palette {
    Palette() { paletteWhole = true; }
    ~Palette() { paletteWhole = false; }
} palette;

void paintFromPalette(GWindow& gw) {
    gw.setColor(paletteWhole ? "Red" : "Blue");
    gw.fillRect(0, 0, 40, 40);
}

// Every call keeps a frame of its own.
int recurse(long depth) {
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth < 0) return 0;
    return recurse(depth + 1) + frame[0];  // line: recurse-call
}

namespace {

const int early = failEarlyIfAsked();  // line: early-call

struct SaysGoodbye {
    ~SaysGoodbye() {
        if (variable("TEST_ACTION").rfind("atexit", 0) == 0) std::cout << "destroyed" << std::endl;
    }
} goodbye;

// Large enough to bypass the thread's cache of small blocks, so that the
// second free is found with the heap's lock taken.
void freeTwice() {
    int* numbers = new int[300];
    numbers[0] = int(std::strtol("1", nullptr, 10));
    int* volatile same = numbers;
    delete[] numbers;
    delete[] same;  // line: free-again
}

void fail(const std::string& how) {
    if (how == "freetwice") freeTwice();
    if (how == "recursion") recurse(0);
}

void* failOnPthread(void* how) {
    fail(*static_cast<std::string*>(how));
    return nullptr;
}

// Draws and shows filled rectangles without pause, so that the drawing
// lock is held most of the time and the window's flush takes it often,
// while a helper thread ends the program.
int drawWhileAHelperEnds(const std::string& how) {
    GWindow gw(400, 300);
    std::thread helper([how] {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 100 + 50));
        if (how == "throw") throw std::runtime_error("helper gave up");
        if (how == "exit") std::exit(5);
        *nullField() = 1;
    });
    for (int i = 0;; ++i) {
        gw.setColor(i % 2 ? "Red" : "Blue");
        gw.fillRect(0, 0, 400, 300);
        gw.repaint();
    }
}

int printUnsynced() {
    std::ios::sync_with_stdio(false);
    for (int i = 0; i < 1000; ++i) std::cout << "line " << i << "\n";
    std::ofstream(variable("TEST_GATE")) << "printed\n";
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

int Main() {
    std::string action = variable("TEST_ACTION");
    std::cout << "before" << std::endl;
    std::srand(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (action.rfind("thread:", 0) == 0) std::thread(fail, action.substr(7)).join();
    if (action.rfind("pthread:", 0) == 0) {
        std::string how = action.substr(8);
        pthread_t thread;
        if (pthread_create(&thread, nullptr, failOnPthread, &how) == 0) {
            pthread_join(thread, nullptr);
        }
    }
    if (action.rfind("drawing:", 0) == 0) return drawWhileAHelperEnds(action.substr(8));
    if (action == "unsynced") return printUnsynced();
    if (action == "painter") {
        GWindow gw;
        gw.setPainter(nullPainter);
        for (;;) pause(100);
    }
    if (action.rfind("atexit", 0) == 0) std::atexit([] { std::cout << "at exit" << std::endl; });
    if (action == "atexit:exit") std::exit(3);
    if (action == "atexit:crash") std::atexit([] { *nullField() = 1; });
    if (action == "atexit:painter") {
        GWindow gw(200, 100);
        gw.setPainter(paintFromPalette);
        gw.repaint();
    }
    fail(action);  // line: main-fail
    return early;
}
