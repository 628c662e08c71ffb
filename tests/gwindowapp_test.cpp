// Whole graphics programs in the terminal: the window exists in memory only,
// no display is touched, and GWINDOW_SNAPSHOT keeps its picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>

#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

// A scratch file name for a snapshot, removed again at the end.
class SnapshotFile {
public:
    SnapshotFile() {
        char pattern[] = "/tmp/snapshot.XXXXXX";
        int fd = mkstemp(pattern);
        close(fd);
        path = pattern;
        fs::remove(path);
    }
    ~SnapshotFile() { fs::remove(path); }
    QImage image() const { return QImage(QString::fromStdString(path.string()), "PNG"); }
    fs::path path;
};

// Plain mode with no display at all.
ProcessOptions withoutDisplay(const SnapshotFile& snapshot, const char* action = "") {
    ProcessOptions options = plainMode();
    options.environment["DISPLAY"] = std::nullopt;
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment["GWINDOW_SNAPSHOT"] = snapshot.path.string();
    options.environment["TEST_ACTION"] = action;
    return options;
}

uint32_t rgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(GraphicsInTheTerminal, BeforeTheFirstWindowQueriesFailAndRepaintDoesNothing) {
    SnapshotFile snapshot;
    ProcessResult result = runProcess({GWINDOW_PROGRAM}, withoutDisplay(snapshot, "before"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput,
              "getWidth(1): initGraphics has not been called\n"
              "getWidth(0): initGraphics has not been called\n"
              "clear: initGraphics has not been called\n"
              "pause: initGraphics has not been called\n"
              "repaint: ok\n"
              "resolution 72\n"
              "size 500x300\n"
              "title Graphics Window\n");
    EXPECT_EQ(result.standardError, "");
}

TEST(GraphicsInTheTerminal, WithoutACurrentWindowTheFreeRepaintDoesNothing) {
    SnapshotFile snapshot;
    ProcessResult result = runProcess({GWINDOW_PROGRAM}, withoutDisplay(snapshot, "currentgone"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "painted 2\n");
}

TEST(GraphicsInTheTerminal, ExitGraphicsEndsTheProgramAndKeepsThePicture) {
    SnapshotFile snapshot;
    ProcessResult result = runProcess({GWINDOW_PROGRAM}, withoutDisplay(snapshot, "exit"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    QImage image = snapshot.image();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(rgbAt(image, 5, 5), 0xFF0000u);
    EXPECT_EQ(rgbAt(image, 11, 11), 0xFFFFFFu);
}

// The scene example's picture: what each part of it must have put where.
void expectTheScene(const QImage& image) {
    ASSERT_EQ(image.size(), QSize(500, 300));
    struct Row {
        const char* what;
        int x, y;
        uint32_t rgb;
    } rows[] = {
        {"sky", 250, 10, 0x00FFFF},
        {"cloud", 230, 30, 0xFFFFFF},
        {"under the cloud", 230, 70, 0x00FFFF},
        {"sun", 430, 50, 0xFFFF00},
        {"wall", 60, 150, 0xFFC800},
        {"door", 100, 180, 0x804000},
        {"roof", 100, 100, 0xFF0000},
        {"grass", 250, 280, 0x00FF00},
        {"star's first line", 300, 150, 0x0000FF},
        {"star's start", 250, 150, 0x0000FF},
        {"painter's outer frame", 0, 0, 0x595959},
        {"and its far corner", 499, 299, 0x595959},
        {"painter's inner frame", 2, 2, 0x595959},
        {"between the frames", 1, 1, 0x00FFFF},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rgbAt(image, row.x, row.y), row.rgb)
            << row.what << " at (" << row.x << ", " << row.y << ")";
    }
}

TEST(GraphicsInTheTerminal, TheSceneExampleDrawsItsPictureWithoutADisplay) {
    SnapshotFile snapshot;
    ProcessResult result = runProcess({SCENE}, withoutDisplay(snapshot));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "Scene drawn.\n");
    EXPECT_EQ(result.standardError, "");
    expectTheScene(snapshot.image());

    // Without NOCONSOLE the console finds no display, says so, and draws the same.
    SnapshotFile fallback;
    ProcessOptions options = withoutDisplay(fallback);
    options.environment["NOCONSOLE"] = std::nullopt;
    result = runProcess({SCENE}, options);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError.rfind("The program runs in the terminal: no console window", 0),
              0u)
        << result.standardError;
    EXPECT_EQ(fallback.image(), snapshot.image());
}

}  // namespace
