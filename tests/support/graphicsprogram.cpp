/*
 * Forks and executes a program with its input, output and environment redirected, then polls for
 * its end. What the program prints comes back through a file in the scratch directory, which log()
 * can read while it still runs. exitStatus() and stopWith() both wait through waitFor(), so a hung
 * program cannot block that wait forever.
 */
#include "graphicsprogram.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

bool waitFor(const std::function<bool()>& check) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!check()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// start() runs while child is initialised and uses display and scratch, so both must stay declared
// before child.
GraphicsProgram::GraphicsProgram(const VirtualDisplay& display, const std::string& program,
                                 const std::map<std::string, std::string>& environment,
                                 const std::vector<std::string>& arguments)
    : display(display), child(start(program, environment, arguments)) {}

pid_t GraphicsProgram::start(const std::string& program,
                             const std::map<std::string, std::string>& environment,
                             const std::vector<std::string>& arguments) const {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        // Both streams share this one open file and its offset, so errors and normal output follow
        // each other instead of overwriting.
        int log = open(scratchFile("log").c_str(), O_WRONLY | O_CREAT, 0644);
        dup2(log, 1);
        dup2(log, 2);
        setenv("DISPLAY", display.name.c_str(), 1);
        setenv("HOME", scratch.path().c_str(), 1);
        setenv("GWINDOW_SNAPSHOT", snapshotPath().c_str(), 1);
        unsetenv("NOCONSOLE");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        // Applied last, so a caller's entry overrides the settings above, even a variable just
        // unset.
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    return pid;
}

std::string GraphicsProgram::log() const {
    std::ifstream file(scratchFile("log"));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int GraphicsProgram::exitStatus() {
    waitFor([&] { return child.ended(); });
    return child.exitStatus();
}

int GraphicsProgram::stopWith(int signal) {
    child.signal(signal);
    if (!waitFor([&] { return child.ended(); })) return -1;
    return child.endingSignal();
}
