// The paint and snake examples in the terminal: no mouse and no keys, but the
// paint cursor blinks and the snake moves with the interval timer, which
// ticks on a thread of its own there.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "subprocess.h"

namespace {

// An example's run in the terminal with the number its environment variable
// `limit` gives it; its picture at the end goes into image.
ProcessResult runToLimit(const char* example, const std::string& limit, int value, QImage& image) {
    std::filesystem::path snapshot =
        std::filesystem::temp_directory_path() / (limit + "-" + std::to_string(value) + ".png");
    ProcessOptions options = plainMode();
    options.environment["DISPLAY"] = std::nullopt;
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment["GWINDOW_SNAPSHOT"] = snapshot.string();
    options.environment[limit] = std::to_string(value);
    ProcessResult result = runProcess({example}, options);
    image = QImage(QString::fromStdString(snapshot.string()), "PNG");
    std::filesystem::remove(snapshot);
    return result;
}

TEST(EventsInTheTerminal, ThePaintExampleBlinksItsCursorWithTheTimerAndEndsAfterItsBlinks) {
    struct Row {
        int blinks;
        uint32_t cursor;  // at the cursor's place, (250, 150), at the end
    };
    const Row rows[] = {{3, 0x000000}, {4, 0xFFFFFF}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.blinks);
        QImage image;
        ProcessResult result = runToLimit(PAINT, "PAINT_TICKS", row.blinks, image);
        EXPECT_EQ(result.exitStatus, 0) << row.blinks << " blinks: " << result.standardError;
        EXPECT_EQ(result.standardOutput,
                  "Drag in the window to draw; click to change the colour.\n");
        EXPECT_EQ(image.size(), QSize(500, 300)) << row.blinks;
        EXPECT_EQ(image.pixel(250, 150) & 0xFFFFFF, row.cursor) << row.blinks << " blinks";
        EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0x000000u) << "the colour swatch, black";
        EXPECT_EQ(image.pixel(250, 160) & 0xFFFFFF, 0xFFFFFFu) << "beside the cursor";
    }
}

// Without keys the snake goes straight to the right from squares 3 to 7 of
// row 10, eats the food on square 12 at its fifth step and hits the wall at
// its 23rd; each row's picture shows where it is after its steps.
TEST(EventsInTheTerminal, TheSnakeExampleMovesWithTheTimerEatsAndEndsAtTheWall) {
    const uint32_t snake = 0x595959, food = 0xFF0000, empty = 0xFFFFFF;
    struct Row {
        int steps;
        const char* lastLine;
        std::vector<std::pair<int, uint32_t>> squaresOfRow10;  // column, colour
    };
    const Row rows[] = {
        {3, "Score: 0", {{5, empty}, {6, snake}, {10, snake}, {11, empty}, {12, food}}},
        {6, "Score: 1", {{7, empty}, {8, snake}, {12, snake}, {13, snake}, {14, empty}}},
        {100,
         "Game over: the snake hit the wall. Score: 1",
         {{23, empty}, {24, snake}, {29, snake}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        QImage image;
        ProcessResult result = runToLimit(SNAKE, "SNAKE_STEPS", row.steps, image);
        EXPECT_EQ(result.exitStatus, 0) << row.steps << " steps: " << result.standardError;
        EXPECT_EQ(result.standardOutput,
                  "Steer with the arrow keys in the snake's window; eat the red squares.\n" +
                      std::string(row.lastLine) + "\n")
            << row.steps << " steps";
        EXPECT_EQ(image.size(), QSize(600, 400)) << row.steps;
        for (const auto& [column, colour] : row.squaresOfRow10) {
            EXPECT_EQ(image.pixel(column * 20 + 10, 10 * 20 + 10) & 0xFFFFFF, colour)
                << row.steps << " steps, square " << column;
        }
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
