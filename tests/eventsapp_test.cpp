// The paint example in the terminal: no mouse, but its cursor blinks with
// the interval timer, which ticks on a thread of its own there.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>

#include "subprocess.h"

namespace {

TEST(EventsInTheTerminal, ThePaintExampleBlinksItsCursorWithTheTimerAndEndsAfterItsBlinks) {
    struct Row {
        int blinks;
        uint32_t cursor;  // at the cursor's place, (250, 150), at the end
    };
    const Row rows[] = {{3, 0x000000}, {4, 0xFFFFFF}};
    for (const Row& row : rows) {
        std::filesystem::path snapshot = std::filesystem::temp_directory_path() /
                                         ("paint-" + std::to_string(row.blinks) + ".png");
        ProcessOptions options = plainMode();
        options.environment["DISPLAY"] = std::nullopt;
        options.environment["WAYLAND_DISPLAY"] = std::nullopt;
        options.environment["GWINDOW_SNAPSHOT"] = snapshot.string();
        options.environment["PAINT_TICKS"] = std::to_string(row.blinks);
        ProcessResult result = runProcess({PAINT}, options);
        EXPECT_EQ(result.exitStatus, 0) << row.blinks << " blinks: " << result.standardError;
        EXPECT_EQ(result.standardOutput,
                  "Drag in the window to draw; click to change the colour.\n");
        QImage image(QString::fromStdString(snapshot.string()), "PNG");
        std::filesystem::remove(snapshot);
        ASSERT_EQ(image.size(), QSize(500, 300)) << row.blinks;
        EXPECT_EQ(image.pixel(250, 150) & 0xFFFFFF, row.cursor) << row.blinks << " blinks";
        EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0x000000u) << "the colour swatch, black";
        EXPECT_EQ(image.pixel(250, 160) & 0xFFFFFF, 0xFFFFFFu) << "beside the cursor";
    }
}

// Every blocking pass repaints the current window (here at once, on the
// program's thread); getNextEvent does not, nor does anything without a
// current window.
TEST(EventsInTheTerminal, BlockingReadsRepaintOnEveryPassAndNonBlockingOnesNever) {
    ProcessOptions options = plainMode();
    options.environment["DISPLAY"] = std::nullopt;
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment["EVENTS_ACTION"] = "repaints";
    ProcessResult result = runProcess({EVENTS_PROGRAM}, options);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput,
              "getNextEvent 0\n"
              "waitForEvent 1\n"
              "waitForEvent(GMouseEvent&) past two ticks 3\n"
              "waitForEvent without a current window 0\n");
}

}  // namespace
