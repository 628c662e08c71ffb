/*
 * Starts an Xvfb server, drives it through command-line X tools and reads pixels from a dump of
 * its screen. The constructor learns the display number from the server and stores it in name; run
 * passes that to each tool as DISPLAY, and the window methods parse the text the tools print.
 * Since run returns only standard output, a tool that prints nothing there shows up as an empty id
 * or a screenshot of size 0.
 */
#include "xdisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "subprocess.h"

VirtualDisplay::VirtualDisplay(const std::string& screen) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
        close(ready[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string fd = std::to_string(ready[1]);
        // pipe sets no close-on-exec flag, so the server inherits ready[1] and writes its display
        // number there.
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
              "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a server that exits before it writes gives end of file, so
    // the loop below ends and name stays empty.
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty()) name = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

std::string VirtualDisplay::run(std::vector<std::string> argv) const {
    ProcessOptions options;
    options.environment["DISPLAY"] = name;
    options.timeoutSeconds = 20;
    return runProcess(argv, options).standardOutput;
}

std::string VirtualDisplay::xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), "/usr/bin/xdotool");
    return run(args);
}

std::string VirtualDisplay::findWindow(pid_t program, const std::string& title) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string id;
    // The window may appear some time after its program starts, so the search repeats until
    // xdotool prints an id; of several, the first is taken.
    while (id.empty() && std::chrono::steady_clock::now() < deadline) {
        std::istringstream found(xdotool({"search", "--all", "--onlyvisible", "--pid",
                                          std::to_string(program), "--name", title}));
        found >> id;
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return id;
}

std::map<std::string, int> VirtualDisplay::geometryOf(const std::string& window) const {
    std::istringstream lines(xdotool({"getwindowgeometry", "--shell", window}));
    std::map<std::string, int> values;
    std::string line;
    while (std::getline(lines, line)) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        }
    }
    return values;
}

std::map<std::string, int> VirtualDisplay::placeOf(const std::string& window) const {
    std::istringstream lines(run({"/usr/bin/xwininfo", "-id", window}));
    std::map<std::string, int> place;
    const std::pair<const char*, const char*> fields[] = {{"Absolute upper-left X:", "X"},
                                                          {"Absolute upper-left Y:", "Y"},
                                                          {"Width:", "WIDTH"},
                                                          {"Height:", "HEIGHT"}};
    for (std::string line; std::getline(lines, line);) {
        for (const auto& [label, key] : fields) {
            size_t at = line.find(label);
            if (at != std::string::npos)
                place[key] = std::atoi(line.c_str() + at + std::strlen(label));
        }
    }
    return place;
}

std::map<std::string, int> VirtualDisplay::frameOf(const std::string& window) const {
    std::map<std::string, int> frame = placeOf(window);
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    std::string extents = run({"/usr/bin/xprop", "-id", window, "_NET_FRAME_EXTENTS"});
    // Without the property there is no equals sign and the extents stay 0. A 500 x 300 window at
    // (101, 120) with extents 1, 1, 20, 5 gives a frame at (100, 100) of 502 x 325.
    int left = 0, right = 0, top = 0, bottom = 0;
    size_t equals = extents.find('=');
    if (equals != std::string::npos) {
        std::sscanf(extents.c_str() + equals + 1, "%d, %d, %d, %d", &left, &right, &top, &bottom);
    }
    frame["X"] -= left;
    frame["Y"] -= top;
    frame["WIDTH"] += left + right;
    frame["HEIGHT"] += top + bottom;
    return frame;
}

bool VirtualDisplay::startWindowManager() const {
    char pattern[] = "/tmp/openbox-started.XXXXXX";
    int marker = mkstemp(pattern);
    if (marker < 0) return false;
    close(marker);
    // Only the unique name is wanted: openbox's startup command creates the file again, and its
    // appearance is the signal awaited below. The shell runs openbox in the background with its
    // output sent to /dev/null; otherwise it would hold the pipes open and run would wait for it.
    unlink(pattern);
    // The package's own configuration and no session manager, whatever the
    // user's openbox settings or desktop session.
    run({"/bin/sh", "-c",
         std::string("openbox --config-file /etc/xdg/openbox/rc.xml --sm-disable --startup "
                     "'touch ") +
             pattern + "' >/dev/null 2>&1 &"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool started = false;
    while (!(started = access(pattern, F_OK) == 0) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    unlink(pattern);
    return started;
}

Screenshot Screenshot::of(const VirtualDisplay& display) {
    return Screenshot(display.run({"/usr/bin/xwd", "-root", "-silent"}));
}

Screenshot::Screenshot(std::string bytes) : data(std::move(bytes)) {
    // A shorter dump has no full header; width and height stay 0, so at() gives 0 everywhere.
    if (data.size() < 100) return;
    auto field = [&](int index) {
        // Header fields are 32-bit numbers with the high byte first, whatever the order of the
        // pixel bytes.
        const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + 4 * index;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    width = field(4);
    height = field(5);
    lsbFirst = field(7) == 0;
    bytesPerPixel = field(11) / 8;
    bytesPerLine = field(12);
    // The pixels follow the header and the colour map, whose entries take 12 bytes each.
    offset = field(0) + field(19) * 12;
}

uint32_t Screenshot::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= int(width) || y >= int(height)) return 0;
    size_t start = offset + size_t(y) * bytesPerLine + size_t(x) * bytesPerPixel;
    if (start + bytesPerPixel > data.size()) return 0;
    auto byte = [&](int i) { return uint32_t(static_cast<unsigned char>(data[start + i])); };
    // With 4 bytes a pixel, low byte first stores blue, green, red, unused; high byte first stores
    // unused, red, green, blue, so blue is at last = 3.
    int last = int(bytesPerPixel) - 1;
    uint32_t r = lsbFirst ? byte(2) : byte(last - 2), g = lsbFirst ? byte(1) : byte(last - 1),
             b = lsbFirst ? byte(0) : byte(last);
    return r << 16 | g << 8 | b;
}

int Screenshot::count(int x0, int y0, int w, int h, bool (*test)(int, int, int)) const {
    int found = 0;
    // Clipping keeps places off the screen out of the count, where at() would give black. From x0
    // = -5 with w = 10, x runs from 0 to 4.
    for (int y = std::max(y0, 0); y < std::min<int>(y0 + h, int(height)); ++y) {
        for (int x = std::max(x0, 0); x < std::min<int>(x0 + w, int(width)); ++x) {
            uint32_t rgb = at(x, y);
            if (test(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF))) ++found;
        }
    }
    return found;
}
