/*
 * Places windows by rectangle arithmetic alone, with no state kept between calls. consoleFrameFor
 * tries two whole placements in order and hands its last resort to frameWithin, which clamps.
 */
#include "windowplacement.h"

#include <algorithm>

namespace {

const int kPictureTop = 60;
const int kConsoleTop = 100;
// Between the picture and the console: room for the picture's frame.
const int kGap = 8;
// The narrowest console that is put beside the picture.
const int kNarrowestBeside = 240;

}  // namespace

QPoint pictureCornerOn(const QRect& screen) { return screen.topLeft() + QPoint(0, kPictureTop); }

QPoint consoleCornerOn(const QRect& screen, QSize content) {
    return screen.topLeft() + QPoint((screen.width() - content.width()) / 2, kConsoleTop);
}

QRect frameWithin(const QRect& screen, const QRect& frame) {
    QSize size = frame.size().boundedTo(screen.size());
    // QRect::right() is left + width - 1, hence the + 1: on a screen 1000 wide from 0, a 400 wide
    // frame at 800 moves to 600. Bounding the size first keeps the clamp's upper limit from
    // falling below its lower one.
    int left = std::clamp(frame.left(), screen.left(), screen.right() + 1 - size.width());
    int top = std::clamp(frame.top(), screen.top(), screen.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

QRect consoleFrameFor(const QRect& screen, const QRect& picture, QSize console) {
    QRect below(QPoint(picture.left(), picture.bottom() + 1 + kGap), console);
    if (screen.contains(below)) return below;
    int besideLeft = picture.right() + 1 + kGap;
    int besideWidth = std::min(console.width(), screen.right() + 1 - besideLeft);
    int besideTop =
        std::max(screen.top(), std::min(picture.top(), screen.bottom() + 1 - console.height()));
    QRect beside(besideLeft, besideTop, besideWidth, console.height());
    if (besideWidth >= kNarrowestBeside && screen.contains(beside)) return beside;
    // Starting just under the screen makes frameWithin move the frame up to the bottom edge:
    // height 250 on a screen 1000 high gives top 750.
    return frameWithin(screen, QRect(QPoint(picture.left(), screen.bottom() + 1), console));
}
