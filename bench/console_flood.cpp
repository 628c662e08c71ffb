// The program that console_bench.sh runs: it floods standard output and
// writes its measurements to the file named by FLOOD_RESULT.
//   FLOOD_KIND=lines  200,000 lines of 50 bytes (10 MB)
//   FLOOD_KIND=long   one line of 1 MiB without a newline
//   FLOOD_KIND=many   2,000,000 lines of 50 bytes (100 MB), with the resident
//                     memory after the first 200,000 and after all of them
//   FLOOD_KIND=errors 20 lines "value <i> is odd" on standard error, each of
//                     four writes, after a line of standard output
// In console mode it measures, on the main thread, the longest gap between
// the firings of a 1 ms timer while the output floods in, and the time
// until the console holds the last byte and has painted it; in plain mode (NOCONSOLE, standard
// output a pipe) the time to write everything. Then it ends the program.
#include <sys/resource.h>
#include <unistd.h>

#include <QPlainTextEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include "ConsoleTextView.h"
#include "mainthread.h"
#include "mainthreadprobe.h"
#include "mainwrapper.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

long peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// The resident memory now, from /proc/self/statm.
long residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

std::string floodText(const std::string& kind) {
    if (kind == "long") return std::string(1024 * 1024, 'x');
    int lines = kind == "many" ? 2'000'000 : 200'000;
    std::string text;
    text.reserve(size_t(lines) * 50);
    for (int i = 0; i < lines; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(49, '.');
        text += line + "\n";
    }
    return text;
}

// Writes text from `from` to `to`: a long line in one go, lines one by one.
void writeFlood(const std::string& text, const std::string& kind, size_t from = 0,
                size_t to = std::string::npos) {
    to = std::min(to, text.size());
    size_t step = kind == "long" ? to - from : 50;
    for (size_t at = from; at < to; at += step) std::cout.write(text.data() + at, long(step));
    std::cout << std::flush;
}

constexpr int kErrorLines = 20;

// Four writes a line, as a program that reports values writes them.
void writeErrorLines() {
    for (int i = 0; i < kErrorLines; ++i) std::cerr << "value " << i << " is odd" << std::endl;
}

const std::string kLastErrorLine = "value " + std::to_string(kErrorLines - 1) + " is odd\n";

// True once the console's text ends with the line, newline included.
bool consoleEndsWith(const std::string& line) {
    QString wanted = QString::fromStdString(line);
    return askMainThread<long>([&] { return long(gConsoleView->committedTextEndsWith(wanted)); }) ==
           1;
}

long consoleLength() {
    return askMainThread<long>([] { return long(gConsoleView->document()->characterCount() - 1); });
}

// Waits until the console shows what was written up to `to`: a line of
// lines at its end (a unique one), or one long line's whole length (only
// one line, so the window keeps it all).
void waitUntilShown(const std::string& text, const std::string& kind, size_t to,
                    long lengthBefore) {
    if (kind == "long") {
        while (consoleLength() < lengthBefore + long(to)) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return;
    }
    std::string lastLine = text.substr(to - 50, 50);
    while (!consoleEndsWith(lastLine)) std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// Paints the console now, laying out what it shows, as the screen would.
void paintConsole() {
    askMainThread<long>([] {
        gConsoleView->viewport()->repaint();
        return 0L;
    });
}

void report(const std::string& line) {
    std::ofstream(variable("FLOOD_RESULT"), std::ios::app) << line << "\n";
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The error lines' time: written into the pipe, or until the console shows
// the last one.
void measureErrorLines() {
    std::cout << "start" << std::endl;
    auto start = Clock::now();
    writeErrorLines();
    if (gConsoleView != nullptr) {
        while (!consoleEndsWith(kLastErrorLine)) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    report(std::string(gConsoleView != nullptr ? "console" : "pipe") + " errors seconds " +
           std::to_string(secondsSince(start)));
    if (gConsoleView != nullptr) TerminateApp();
}

}  // namespace

int Main() {
    std::string kind = variable("FLOOD_KIND");
    if (kind == "errors") {
        measureErrorLines();
        return 0;
    }
    std::string text = floodText(kind);
    double megabytes = double(text.size()) / 1e6;
    if (gConsoleView == nullptr) {
        auto start = Clock::now();
        writeFlood(text, kind);
        double seconds = secondsSince(start);
        report("pipe " + kind + " seconds " + std::to_string(seconds) + " MB/s " +
               std::to_string(megabytes / seconds));
        return 0;
    }
    std::cout << "start" << std::endl;
    while (!consoleEndsWith("start\n")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    long before = consoleLength();
    long baseline = peakResidentBytes();
    StallMeter stalls;
    stalls.timer.start(0, 0.001);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stalls.longestMicros = 0;
    auto start = Clock::now();
    // 200,000 lines of the 2,000,000 first, then the memory they took.
    size_t tenth = kind == "many" ? text.size() / 10 : 0;
    if (tenth > 0) {
        writeFlood(text, kind, 0, tenth);
        waitUntilShown(text, kind, tenth, before);
    }
    long residentAfterTenth = residentBytes();
    writeFlood(text, kind, tenth);
    waitUntilShown(text, kind, text.size(), before);
    long residentAfterAll = residentBytes();
    paintConsole();
    double seconds = secondsSince(start);
    stalls.timer.stop();
    long peak = peakResidentBytes();
    report("console " + kind + " seconds " + std::to_string(seconds) + " MB/s " +
           std::to_string(megabytes / seconds) + " stall_ms " +
           std::to_string(double(stalls.longestMicros) / 1000.0) + " bytes_per_byte " +
           std::to_string(double(peak - baseline) / double(text.size())) + " peak_rss_MB " +
           std::to_string(double(peak) / 1e6) + " rss_tenth_MB " +
           std::to_string(double(residentAfterTenth) / 1e6) + " rss_all_MB " +
           std::to_string(double(residentAfterAll) / 1e6));
    TerminateApp();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    return 0;
}
