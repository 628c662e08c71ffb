// A virtual X display for tests of whole programs in real windows, and the
// pixels of a screenshot of it.
#ifndef TESTS_SUPPORT_XDISPLAY_H
#define TESTS_SUPPORT_XDISPLAY_H

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// An Xvfb server (1280 x 1024, 24 bits, unless `screen` says otherwise as
/// WIDTHxHEIGHTxDEPTH) on a display number that it picks itself; it does
/// not reset when its last client leaves, which the X tools do often.
/// `name` is empty when it did not start.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::string& screen = "1280x1024x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// Runs an X tool (a path and its arguments) on this display and returns
    /// what it printed.
    std::string run(std::vector<std::string> argv) const;
    /// Runs xdotool with these arguments on this display.
    std::string xdotool(std::vector<std::string> args) const;
    /// The id of the first visible window of process pid named name, or ""
    /// when none shows within 20 seconds.
    std::string findWindow(pid_t pid, const std::string& name) const;
    /// X, Y, WIDTH and HEIGHT of a window, as xdotool reports them.
    std::map<std::string, int> geometryOf(const std::string& window) const;
    /// X, Y, WIDTH and HEIGHT of the window itself on the screen, as
    /// xwininfo reports them (xdotool's position counts in a part of a
    /// window manager's frame).
    std::map<std::string, int> placeOf(const std::string& window) const;
    /// X, Y, WIDTH and HEIGHT of the window's frame as the window manager
    /// draws it: placeOf with the frame's extents round it
    /// (_NET_FRAME_EXTENTS, read with xprop); the window alone where no
    /// window manager frames it.
    std::map<std::string, int> frameOf(const std::string& window) const;
    /// Starts openbox on this display with the configuration its package
    /// installs (not the user's); true once it manages windows, false when
    /// it does not within 20 seconds.
    bool startWindowManager() const;

    std::string name;  ///< ":N", the value for DISPLAY.

private:
    pid_t pid = -1;
};

/// The pixels of an XWD screenshot of the whole screen (TrueColor, 8 bits a
/// channel).
struct Screenshot {
    uint32_t width = 0, height = 0, bytesPerLine = 0, bytesPerPixel = 0, lsbFirst = 0, offset = 0;
    std::string data;

    /// The screen of display as it is now.
    static Screenshot of(const VirtualDisplay& display);
    explicit Screenshot(std::string bytes);
    /// The pixel at (x, y) as 0xRRGGBB; 0 outside the screen.
    uint32_t at(int x, int y) const;
    /// Counts the pixels inside the rectangle for which test(r, g, b) holds.
    int count(int x0, int y0, int w, int h, bool (*test)(int, int, int)) const;
};

#endif
