// Whole graphics programs in real windows on a virtual X display of their
// own: where the window shows, what it shows, and how it closes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "xdisplay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool waitFor(const std::function<bool()>& check) {
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!check()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A program started in console mode on the display, with a scratch
// directory for its snapshot and log.
class GraphicsProgram {
public:
    GraphicsProgram(const VirtualDisplay& display, const std::string& program) : display(display) {
        char pattern[] = "/tmp/gwindowdisplay.XXXXXX";
        scratch = mkdtemp(pattern);
        pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            int log = open((scratch / "log").c_str(), O_WRONLY | O_CREAT, 0644);
            dup2(log, 1);
            dup2(log, 2);
            setenv("DISPLAY", display.name.c_str(), 1);
            setenv("HOME", scratch.c_str(), 1);
            setenv("GWINDOW_SNAPSHOT", snapshotPath().c_str(), 1);
            unsetenv("NOCONSOLE");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~GraphicsProgram() {
        if (pid > 0 && status == kRunning) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(scratch);
    }
    std::string window(const std::string& title) const { return display.findWindow(pid, title); }
    // The exit status, or -1 when the program did not end in time.
    int exitStatus() {
        waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        return status != kRunning && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    QImage snapshot() const { return QImage(QString::fromStdString(snapshotPath()), "PNG"); }

private:
    static constexpr int kRunning = -1;
    std::string snapshotPath() const { return (scratch / "snapshot.png").string(); }
    const VirtualDisplay& display;
    fs::path scratch;
    pid_t pid = -1;
    int status = kRunning;
};

class GraphicsWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new VirtualDisplay; }
    static void TearDownTestSuite() { delete server; }
    void SetUp() override { ASSERT_FALSE(server->name.empty()) << "Xvfb did not start"; }
    static inline VirtualDisplay* server = nullptr;
};

const int kContentTop = 60;

TEST_F(GraphicsWindow, ShowsAtItsPlaceWithThePictureAndThePainterAndTheConsoleBelow) {
    GraphicsProgram program(*server, SCENE);
    std::string window = program.window("Scene");
    ASSERT_FALSE(window.empty());
    auto frame = server->geometryOf(window);
    EXPECT_EQ(frame["X"], 0);
    EXPECT_EQ(frame["Y"], kContentTop);
    EXPECT_EQ(frame["WIDTH"], 500);
    EXPECT_EQ(frame["HEIGHT"], 300);

    Screenshot shot("");
    ASSERT_TRUE(waitFor([&] {
        shot = Screenshot::of(*server);
        return shot.at(0, kContentTop) == 0x595959 && shot.at(250, kContentTop + 280) == 0x00FF00;
    })) << "the scene and its painter's frame show";

    std::string console = program.window("Console Window");
    ASSERT_FALSE(console.empty());
    // 250 high, as wide as the window, its frame's bottom-up y being
    // (screen height - 48) - window height - 20 - 250.
    int consoleTop = 1024 - ((1024 - 48) - 300 - 20 - 250) - 250;
    ASSERT_TRUE(waitFor([&] {
        auto below = server->geometryOf(console);
        return below["X"] == 0 && below["Y"] == consoleTop && below["WIDTH"] == 500 &&
               below["HEIGHT"] == 250;
    })) << "the console moves below the window";

    server->xdotool({"windowfocus", "--sync", console, "key", "ctrl+q"});
    EXPECT_EQ(program.exitStatus(), 0);
    QImage picture = program.snapshot();
    ASSERT_EQ(picture.size(), QSize(500, 300));
    int differing = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 500; ++x) {
            uint32_t onScreen = shot.at(x, kContentTop + y);
            if (onScreen != (picture.pixel(x, y) & 0xFFFFFF) && differing++ < 5) {
                ADD_FAILURE() << "(" << x << ", " << y << ") shows " << std::hex << onScreen;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(GraphicsWindow, ACloseRequestFromTheWindowSystemQuits) {
    GraphicsProgram program(*server, SCENE);
    std::string window = program.window("Scene");
    ASSERT_FALSE(window.empty());
    server->run({XCLOSE, window});
    EXPECT_EQ(program.exitStatus(), 0);
    EXPECT_EQ(program.snapshot().size(), QSize(500, 300)) << "the picture is kept at the end";
}

}  // namespace
