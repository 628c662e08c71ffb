// A user program for the tests that run the console window; the
// environment chooses what it does:
//   TEST_ACTION=echo       asks for a name (C++ streams), then a number (C stdio)
//   TEST_ACTION=pick       prints a word, then echoes the line it reads
//   TEST_ACTION=reread     reads a line, waits until the file TEST_GATE
//                          exists, then reads another line
//   TEST_ACTION=loop       writes output without end
//   TEST_ACTION=block      waits for input without end
//   TEST_ACTION=throwother ends with a standard exception
//   TEST_ACTION=throwint   ends with an exception that is an int
//   TEST_ACTION=throwtext  ends with a thrown C string
//   TEST_ACTION=nullpointer, divide, illegal, bus, abort, recursion
//                          prints a line and part of one, then crashes
//                          through a null pointer, an integer division by
//                          zero, an illegal instruction, a bus error,
//                          abort() or an endless recursion
//   TEST_ACTION=thread:<one of these>
//                          the same on a std::thread, which Main joins
//   TEST_ACTION=threadthrow lets a standard exception escape a std::thread
//   TEST_ACTION=exit, thread:exit
//                          prints a line and part of one, then calls
//                          exit(3) on Main's thread or on a std::thread
//   TEST_ACTION=returnone  returns 1 from Main
//   TEST_ACTION=sum        sums numbers until the end of input, prints the
//                          sum, then clears the stream and reads one more
//   TEST_ACTION=recorded   prints numbered lines without end, and after each
//                          line's write has returned, its number into the
//                          file TEST_GATE
//   TEST_ACTION=flood      prints 2,000,000 lines of 40 bytes and writes into the
//                          file TEST_GATE its resident memory, in bytes, once
//                          the console shows the first 200,000 and once it
//                          shows all
//   TEST_ACTION=longflood  the same with one line of 80 MB, no newline
//   TEST_ACTION=error      writes error output (20 lines of four writes
//                          each among them), then lets an error escape Main
//   TEST_ACTION=byturns    writes output and error lines by turns
//   TEST_ACTION=promptfail, promptcrash, askfail
//                          prints a prompt without a newline, then lets an
//                          error escape, or crashes through a null pointer
//                          (the prompt printed through C stdio), or reads a
//                          line and then lets an error escape
//   TEST_ACTION=settings   changes the console's size and font
//   TEST_ACTION=large      asks for a console of 1000 x 700, then a font
//                          without a size, as quillet does
//   TEST_ACTION=fontonly   asks for a font of 14 points, and no size
//   TEST_ACTION=ticker     reads a line while another thread prints a line
//                          every 50 ms, then echoes it
//   TEST_ACTION=typeahead  prints "ready", waits until the file TEST_GATE
//                          exists, then reads two lines and echoes them
//   TEST_ACTION=typeaheadend  prints "ready", waits until the console has
//                          given an end of input, then reads two lines and
//                          echoes them
//   TEST_ACTION=pasteback  writes each line it reads into the file TEST_GATE
//                          until the line "end", then prints how many
//   TEST_ACTION=locale     prints 2.5 through printf, std::stod and
//                          std::to_string, "quit" through toupper, and
//                          UTF-8 text, then echoes a line
//   TEST_ACTION=painterthrow, painternull
//                          prints a prompt without a newline (flushed for
//                          painternull only), opens a graphics window whose
//                          painter throws 42 or writes through a null
//                          pointer, repaints it three times, then prints
//                          "after"
//   TEST_ACTION=window     draws in a graphics window and prints one line
//   anything else          prints one line
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QTextBlock>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "ConsoleTextView.h"
#include "console.h"
#include "error.h"
#include "gwindow.h"
#include "mainthread.h"
#include "mainwrapper.h"

namespace {

std::string action() {
    const char* value = std::getenv("TEST_ACTION");
    return value ? value : "";
}

int echo() {
    std::string name;
    std::cout << "name? ";
    std::getline(std::cin, name);
    std::cout << "hello " << name << std::endl;
    int number = 0;
    std::printf("number? ");
    if (std::scanf("%d", &number) == 1) std::printf("twice %d\n", 2 * number);
    return 0;
}

int pick() {
    std::cout << "pick me" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    std::cout << "got " << line << std::endl;
    return 0;
}

void waitForGate() {
    while (!std::ifstream(std::getenv("TEST_GATE"))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int reread() {
    std::string line;
    std::getline(std::cin, line);
    std::cout << "first " << line << std::endl;
    waitForGate();
    std::getline(std::cin, line);
    return 0;
}

int typeAhead() {
    std::cout << "ready" << std::endl;
    waitForGate();
    std::string first, second;
    std::getline(std::cin, first);
    std::getline(std::cin, second);
    std::cout << "got [" << first << "] [" << second << "]" << std::endl;
    return 0;
}

int typeAheadThenEnd() {
    std::cout << "ready" << std::endl;
    pollfd end{gEndOfInput, POLLIN, 0};
    while (poll(&end, 1, 20) == 0) {
    }
    std::string first, second;
    std::getline(std::cin, first);
    std::getline(std::cin, second);
    std::cout << "got [" << first << "] [" << second << "]" << std::endl;
    return 0;
}

int pasteBack() {
    std::ofstream copy(std::getenv("TEST_GATE"), std::ios::binary);
    long lines = 0;
    std::string line;
    while (std::getline(std::cin, line) && line != "end") {
        copy << line << "\n";
        ++lines;
    }
    std::cout << "lines " << lines << std::endl;
    return 0;
}

int numbersAndCase() {
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 2.5);
    std::string word = "quit";
    for (char& ch : word) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    std::cout << printed << " " << std::stod("2.5") << " " << std::to_string(2.5) << " " << word
              << " gr\u00fc\u00dfe" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    std::cout << "got [" << line << "] " << line.size() << " bytes" << std::endl;
    return 0;
}

int errorOutput() {
    std::cout << "before" << std::endl;
    std::cerr << "E";
    std::fprintf(stderr, "F\n");
    for (int i = 0; i < 20; ++i) std::cerr << "value " << i << " is odd" << std::endl;
    error("shown in red");
}

// Output and errors by turns, through the C++ and the C streams.
int outputAndErrorsByTurns() {
    for (int i = 0; i < 5; ++i) {
        std::cout << "out " << i << "\n";
        std::cerr << "err " << i << std::endl;
        std::printf("c out %d\n", i);
        std::fprintf(stderr, "c err %d\n", i);
    }
    return 0;
}

int ticker() {
    std::atomic<bool> reading = true;
    std::thread ticks([&] {
        for (int i = 0; reading; ++i) {
            std::cout << "tick " << i << std::endl;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::string line;
    std::getline(std::cin, line);
    reading = false;
    ticks.join();
    std::cout << "got [" << line << "]" << std::endl;
    return 0;
}

// Deep enough to overflow any stack: every call keeps a frame of its own.
int recurse(long depth) {
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth < 0) return 0;
    return recurse(depth + 1) + frame[0];
}

// The compiler and the undefined behaviour sanitizer must let the division
// happen, so that the processor raises the signal.
__attribute__((no_sanitize("integer-divide-by-zero"))) int divide(int a, int b) { return a / b; }

// A read past the end of a file mapped into memory.
int readPastMappedFile() {
    FILE* empty = std::tmpfile();
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(empty), 0);
    if (page == MAP_FAILED) return 1;
    return *static_cast<volatile char*>(page);
}

// Where a field at offset 16 of a null pointer lies, in the page that is
// never mapped; the compiler cannot see it, nor can the undefined behaviour
// sanitizer, which checks for null itself.
int* nullField() { return reinterpret_cast<int*>(std::strtoul("16", nullptr, 10)); }

int failAfterPrompt(const std::string& how) {
    if (how == "promptcrash") {
        std::printf("Enter a number: ");
        *nullField() = 1;
    }
    std::cout << "Enter a number: ";
    if (how == "askfail") {
        std::string line;
        std::getline(std::cin, line);
    }
    error("The number is missing");
}

void throwingPainter(GWindow&) { throw 42; }

void nullPainter(GWindow&) { *nullField() = 1; }

int paintBadly(const std::string& how) {
    std::cout << "Enter a number: ";
    if (how == "painternull") std::cout << std::flush;
    GWindow gw;
    gw.setPainter(how == "painterthrow" ? throwingPainter : nullPainter);
    for (int i = 0; i < 3; ++i) pause(300);
    std::cout << "after" << std::endl;
    return 0;
}

// Ends the program the way `how` names, after a line and part of one.
int endAbruptly(const std::string& how) {
    if (how.rfind("thread:", 0) == 0) {
        std::thread([how] { endAbruptly(how.substr(7)); }).join();
        return 0;
    }
    std::cout << "before the crash" << std::endl;
    std::cout << "partial";
    // Numbers the compiler cannot see.
    int zero = int(std::strtol("0", nullptr, 10));
    if (how == "nullpointer") *nullField() = 1;
    if (how == "divide") return divide(7, zero);
    if (how == "illegal") __builtin_trap();
    if (how == "bus") return readPastMappedFile();
    if (how == "recursion") return recurse(0);
    if (how == "exit") std::exit(3 + zero);
    std::abort();
}

bool endsAbruptly(const std::string& how) {
    for (const char* way :
         {"nullpointer", "divide", "illegal", "bus", "abort", "recursion", "exit"}) {
        if (how == way || how == std::string("thread:") + way) return true;
    }
    return false;
}

int sum() {
    int number = 0, total = 0;
    while (std::cin >> number) total += number;
    std::cout << "sum " << total << std::endl;
    std::cin.clear();
    if (std::cin >> number) std::cout << "then " << number << std::endl;
    return 0;
}

long residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// True once the console shows `text` at its end: a line as it is, the end of
// a line that never ends with the breaks between its pieces left out.
bool consoleEndsWith(const QString& text) {
    std::atomic<int> shown = -1;
    runOnMainThread([&] {
        QTextBlock last = gConsoleView->document()->lastBlock();
        bool ends = text.endsWith('\n') ? gConsoleView->committedTextEndsWith(text)
                                        : (last.previous().text() + last.text()).endsWith(text);
        shown = ends ? 1 : 0;
    });
    while (shown < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return shown == 1;
}

// Prints the pieces of 40 bytes from `from` to `to`, each numbered and ending
// with `end`, then waits until the console shows the last.
void printUntilShown(int from, int to, char end) {
    auto piece = [end](int i) { return QString("%1%2").arg(i, 39, 10, QChar('.')).arg(end); };
    for (int i = from; i < to; ++i) std::cout << piece(i).toStdString();
    std::cout << std::flush;
    while (!consoleEndsWith(piece(to - 1))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int recordedLines() {
    int record = open(std::getenv("TEST_GATE"), O_WRONLY | O_CREAT, 0644);
    for (long i = 0;; ++i) {
        std::cout << "line " << i << std::endl;
        char number[24];
        int length = std::snprintf(number, sizeof number, "%20ld\n", i);
        if (pwrite(record, number, size_t(length), 0) != length) return 1;
    }
}

// Prints 2,000,000 pieces, lines or one line without end, and records the
// resident memory after the first 200,000 and after all.
int flood(char end) {
    printUntilShown(0, 200000, end);
    long afterFirst = residentBytes();
    printUntilShown(200000, 2000000, end);
    std::ofstream(std::getenv("TEST_GATE")) << afterFirst << " " << residentBytes() << "\n";
    return 0;
}

}  // namespace

int Main() {
    std::string what = action();
    if (what == "echo") return echo();
    if (what == "pick") return pick();
    if (what == "reread") return reread();
    if (what == "typeahead") return typeAhead();
    if (what == "typeaheadend") return typeAheadThenEnd();
    if (what == "pasteback") return pasteBack();
    if (what == "locale") return numbersAndCase();
    if (what == "loop") {
        for (long i = 0;; ++i) std::cout << "line " << i << "\n";
    }
    if (what == "block") {
        std::cout << "waiting" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (what == "throwother") {
        std::cout << "about to throw" << std::endl;
        throw std::runtime_error("not an ErrorException");
    }
    if (what == "error") return errorOutput();
    if (what == "byturns") return outputAndErrorsByTurns();
    if (what == "promptfail" || what == "promptcrash" || what == "askfail") {
        return failAfterPrompt(what);
    }
    if (what == "ticker") return ticker();
    if (endsAbruptly(what)) return endAbruptly(what);
    if (what == "painterthrow" || what == "painternull") return paintBadly(what);
    if (what == "window") {
        GWindow gw;
        gw.fillRect(10, 10, 50, 50);
    }
    if (what == "threadthrow") {
        std::cout << "about to throw" << std::endl;
        std::thread([] { throw std::runtime_error("from a thread"); }).join();
    }
    if (what == "throwint") throw 7;
    if (what == "throwtext") throw "list is empty";
    if (what == "returnone") return 1;
    if (what == "sum") return sum();
    if (what == "flood") return flood('\n');
    if (what == "longflood") return flood(' ');
    if (what == "recorded") return recordedLines();
    if (what == "settings") {
        setConsoleSize(500.4, 199.5);
        setConsoleFont("Monaco-20");
    }
    if (what == "large") {
        setConsoleSize(1000, 700);
        setConsoleFont("Courier-BOLD-18");
    }
    if (what == "fontonly") setConsoleFont("Monaco-14");
    std::cout << "plain" << std::endl;
    return 0;
}
