// Where the graphics window and the console go, on screens of several sizes
// and on the primary one of two monitors.
#include "windowplacement.h"

#include <gtest/gtest.h>

#include <QRect>

namespace {

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

TEST(WindowPlacement, TheConsoleGoesBelowElseBesideElseAtTheBottomAlwaysOnThePicturesScreen) {
    struct Row {
        const char* what;
        QRect screen;   // the usable area of the primary screen
        QRect picture;  // the graphics window's content
        QRect console;  // expected
    };
    const QSize console(800, 250);
    const Row rows[] = {
        {"room below", {0, 0, 1280, 1024}, {0, 60, 800, 600}, {0, 668, 800, 250}},
        {"1366 x 768: beside, narrowed", {0, 0, 1366, 768}, {0, 60, 800, 600}, {808, 60, 558, 250}},
        {"beside, raised to fit", {0, 0, 1600, 300}, {0, 60, 800, 200}, {808, 50, 792, 250}},
        {"no room: at the bottom, over the picture",
         {0, 0, 1024, 768},
         {0, 60, 1000, 650},
         {0, 518, 800, 250}},
        {"screen smaller than the console", {0, 0, 600, 200}, {0, 60, 500, 100}, {0, 0, 600, 200}},
        {"primary on the right, shorter",
         {1280, 0, 1280, 720},
         {1280, 60, 800, 600},
         {2088, 60, 472, 250}},
        {"primary on the right, room below",
         {1280, 0, 1920, 1080},
         {1280, 60, 500, 300},
         {1280, 368, 800, 250}},
        {"primary below another", {0, 1024, 1280, 1024}, {0, 1084, 800, 600}, {0, 1692, 800, 250}},
        {"panel at the top", {0, 30, 1280, 994}, {0, 60, 800, 600}, {0, 668, 800, 250}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QRect placed = consoleFrameFor(row.screen, row.picture, console);
        EXPECT_EQ(text(placed), text(row.console)) << row.what;
        EXPECT_TRUE(row.screen.contains(placed)) << row.what;
    }
}

// A frame is moved only as far as it must be to lie on the screen, and
// made no larger than the screen.
TEST(WindowPlacement, AFrameIsMovedAndShrunkOnlyAsFarAsTheScreenNeeds) {
    struct Row {
        const char* what;
        QRect screen, frame, expected;
    };
    const Row rows[] = {
        {"fits", {0, 0, 1366, 768}, {183, 100, 1000, 300}, {183, 100, 1000, 300}},
        {"below the bottom: moved up",
         {0, 0, 1366, 768},
         {183, 100, 1000, 719},
         {183, 49, 1000, 719}},
        {"taller than the screen", {0, 0, 1366, 768}, {183, 100, 1000, 900}, {183, 0, 1000, 768}},
        {"wider than the screen", {0, 0, 960, 540}, {-20, 100, 1000, 300}, {0, 100, 960, 300}},
        {"left of the second monitor",
         {1366, 0, 1920, 1080},
         {1000, 100, 750, 300},
         {1366, 100, 750, 300}},
        {"below a panel's edge", {0, 30, 1280, 994}, {100, 10, 500, 300}, {100, 30, 500, 300}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(text(frameWithin(row.screen, row.frame)), text(row.expected)) << row.what;
    }
}

// The primary screen need not be the one at (0, 0).
TEST(WindowPlacement, ThePictureAndALoneConsoleGoOnThePrimaryScreenWhereverItLies) {
    EXPECT_EQ(pictureCornerOn(QRect(0, 0, 1280, 1024)), QPoint(0, 60));
    EXPECT_EQ(pictureCornerOn(QRect(1280, 200, 1280, 720)), QPoint(1280, 260));
    EXPECT_EQ(consoleCornerOn(QRect(0, 0, 1280, 1024), QSize(750, 300)), QPoint(265, 100));
    EXPECT_EQ(consoleCornerOn(QRect(1920, 0, 1280, 720), QSize(750, 300)), QPoint(2185, 100));
}

}  // namespace
