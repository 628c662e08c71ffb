// Which display the console uses: a Wayland compositor is stood in for by a
// socket that listens where WAYLAND_DISPLAY names it (relative, in a
// temporary XDG_RUNTIME_DIR), since no test machine runs one; an X display
// by an Xvfb server.
#include "displayprobe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "scoped.h"
#include "xdisplay.h"

namespace {

namespace fs = std::filesystem;

// A socket listening as a compositor's would, at `name` in a runtime
// directory of its own.
class ListeningCompositor {
public:
    // The process id in the folder's name keeps test programs running at the same time apart;
    // within one process, two objects would share the folder.
    explicit ListeningCompositor(const std::string& name)
        : runtime(fs::temp_directory_path() / ("runtime-" + std::to_string(getpid()))) {
        fs::create_directories(runtime);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (runtime / name).c_str());
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // A constructor returns nothing, so the outcome is left in bound for the test to assert.
        // Nothing calls accept: the kernel completes a client's connect from the backlog.
        bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                listen(fd, 4) == 0;
    }
    // Closing a Unix socket leaves its file behind; removing the folder takes that away too.
    ~ListeningCompositor() {
        close(fd);
        fs::remove_all(runtime);
    }
    fs::path runtime;
    bool bound = false;

private:
    int fd = -1;
};

TEST(DisplayChoice, AnXDisplayWinsOverWaylandAndAnExplicitPlatformWinsOverBoth) {
    VirtualDisplay x;
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    ListeningCompositor compositor("wayland-test");
    ASSERT_TRUE(compositor.bound);
    // A nullopt is a variable that is not set. An empty chosen with a reason means that no display
    // can be used; with an empty reason, QT_QPA_PLATFORM has already decided.
    struct Row {
        const char* what;
        std::optional<std::string> display, wayland, platform;
        bool waylandSupported;
        std::string chosen, reason;
    };
    // A variable that is set is not enough: ":4242" has no server behind it, so the choice falls
    // to "wayland-test", which listens.
    const Row rows[] = {
        {"Wayland alone", std::nullopt, "wayland-test", std::nullopt, true, "wayland", ""},
        {"X beside Wayland", x.name, "wayland-test", std::nullopt, true, "xcb", ""},
        {"Wayland alone, no plugin", std::nullopt, "wayland-test", std::nullopt, false, "",
         "DISPLAY is not set, and Qt's Wayland support is not installed"},
        {"no compositor there", std::nullopt, "wayland-gone", std::nullopt, true, "",
         "DISPLAY is not set, and the Wayland display \"wayland-gone\" does not answer"},
        {"X that does not answer, Wayland that does", ":4242", "wayland-test", std::nullopt, true,
         "wayland", ""},
        {"the user's choice of Wayland", x.name, "wayland-test", "wayland", true, "", ""},
        {"the user's choice of X", x.name, "wayland-test", "xcb", true, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gives all four variables, so the desktop that the tests run on cannot sway the
        // result.
        ScopedEnvironment environment({{"DISPLAY", row.display},
                                       {"WAYLAND_DISPLAY", row.wayland},
                                       {"QT_QPA_PLATFORM", row.platform},
                                       {"XDG_RUNTIME_DIR", compositor.runtime.string()}});
        DisplayChoice choice = chooseDisplay(row.waylandSupported);
        // Comes after each choice, while the row's environment and both servers still exist.
        closeDisplayProbe();
        // EXPECT, not ASSERT, lets the remaining rows run after a mismatch.
        EXPECT_EQ(choice.platform, row.chosen) << row.what;
        EXPECT_EQ(choice.reason, row.reason) << row.what;
    }
}

}  // namespace
