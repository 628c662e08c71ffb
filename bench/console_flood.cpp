// The program that console_bench.sh runs: it floods standard output and
// writes its measurements to the file named by FLOOD_RESULT.
//   FLOOD_KIND=lines  200,000 lines of 50 bytes (10 MB)
//   FLOOD_KIND=long   one line of 1 MiB without a newline
// In console mode it measures, on the main thread, the longest gap between
// the firings of a 1 ms timer while the output floods in, and the time
// until the console holds the last byte and has painted it; in plain mode (NOCONSOLE, standard
// output a pipe) the time to write everything. Then it ends the program.
#include <sys/resource.h>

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

std::string floodText(const std::string& kind) {
    if (kind == "long") return std::string(1024 * 1024, 'x');
    std::string text;
    text.reserve(10'000'000);
    for (int i = 0; i < 200'000; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(49, '.');
        text += line + "\n";
    }
    return text;
}

void writeFlood(const std::string& text, const std::string& kind) {
    if (kind == "long") {
        std::cout << text << std::flush;
        return;
    }
    for (size_t at = 0; at < text.size(); at += 50) std::cout.write(text.data() + at, 50);
    std::cout << std::flush;
}

// Runs question on the main thread and waits for its answer.
long askMainThread(const std::function<long()>& question) {
    std::atomic<long> answer{-1};
    runOnMainThread([&] { answer = question(); });
    while (answer < 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return answer;
}

long consoleLength() {
    return askMainThread([] { return long(gConsoleView->document()->characterCount() - 1); });
}

// Paints the console now, laying out what it shows, as the screen would.
void paintConsole() {
    askMainThread([] {
        gConsoleView->viewport()->repaint();
        return 0L;
    });
}

// Records the longest gap between firings of a 1 ms timer on the main thread.
struct StallMeter {
    std::atomic<long> longestMicros{0};
    Clock::time_point last = Clock::now();
    MainThreadTimer timer{[this] {
        auto now = Clock::now();
        long gap = long(std::chrono::duration_cast<std::chrono::microseconds>(now - last).count());
        longestMicros = std::max(longestMicros.load(), gap);
        last = now;
    }};
};

void report(const std::string& line) {
    std::ofstream(variable("FLOOD_RESULT"), std::ios::app) << line << "\n";
}

}  // namespace

int Main() {
    std::string kind = variable("FLOOD_KIND");
    std::string text = floodText(kind);
    double megabytes = double(text.size()) / 1e6;
    if (gConsoleView == nullptr) {
        auto start = Clock::now();
        writeFlood(text, kind);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        report("pipe " + kind + " seconds " + std::to_string(seconds) + " MB/s " +
               std::to_string(megabytes / seconds));
        return 0;
    }
    std::cout << "start" << std::endl;
    long before = consoleLength();
    while (before < 5) before = consoleLength();
    long baseline = peakResidentBytes();
    StallMeter stalls;
    stalls.timer.start(0, 0.001);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stalls.longestMicros = 0;
    auto start = Clock::now();
    writeFlood(text, kind);
    while (consoleLength() < before + long(text.size())) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    paintConsole();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stalls.timer.stop();
    long peak = peakResidentBytes();
    report("console " + kind + " seconds " + std::to_string(seconds) + " MB/s " +
           std::to_string(megabytes / seconds) + " stall_ms " +
           std::to_string(double(stalls.longestMicros) / 1000.0) + " bytes_per_byte " +
           std::to_string(double(peak - baseline) / double(text.size())) + " peak_rss_MB " +
           std::to_string(double(peak) / 1e6));
    TerminateApp();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    return 0;
}
