// The bare Qt side of the frames benchmark (frame_watch, run by
// gwindow_bench.sh): the loops of frame_loop in Qt's usual form for drawing
// on a thread of one's own. A drawing thread paints each frame with a
// QPainter into an image of its own, swaps it with the waiting frame under a
// mutex and asks the window for an update; the paint event takes the newest
// frame and draws it. FRAME_LOOP=uncapped draws whole frames as fast as it
// can, FRAME_LOOP=paced the animation with a 16 ms sleep after each frame.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "animationframe.h"
#include "wholeframe.h"

namespace {

// The GWindow calls that the frames use, on a QPainter, with the same
// pixels: a shape of width w covers w + 1 columns.
class ImageWindow {
public:
    explicit ImageWindow(QImage& image) : p(&image) {}
    void clear() { p.fillRect(QRect(0, 0, 500, 300), Qt::white); }
    void setColor(const std::string& name) { colour = QColor(QString::fromLatin1(name.c_str())); }
    void fillRect(double x, double y, double w, double h) {
        p.fillRect(QRect(int(x), int(y), int(w) + 1, int(h) + 1), colour);
    }
    void drawRect(double x, double y, double w, double h) {
        p.setPen(colour);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(int(x), int(y), int(w), int(h)));
    }
    void fillOval(double x, double y, double w, double h) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRect(int(x), int(y), int(w) + 1, int(h) + 1));
    }
    void drawLine(double x0, double y0, double x1, double y1) {
        p.setPen(colour);
        p.drawLine(int(x0), int(y0), int(x1), int(y1));
    }

private:
    QPainter p;
    QColor colour;
};

class Frames : public QWidget {
public:
    Frames() {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(500, 300);
        setGeometry(0, 60, 500, 300);
    }

    // The drawing thread's hand-over of a finished frame.
    void offer(QImage& drawn) {
        {
            std::lock_guard<std::mutex> hold(lock);
            std::swap(drawn, waiting);
            fresh = true;
        }
        if (!updateAsked.exchange(true))
            QMetaObject::invokeMethod(
                this, [this] { update(); }, Qt::QueuedConnection);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (fresh) std::swap(waiting, shown);
            fresh = false;
            updateAsked = false;
        }
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, shown);
    }

private:
    std::mutex lock;
    QImage waiting{500, 300, QImage::Format_RGB32};
    bool fresh = false;
    std::atomic<bool> updateAsked{false};
    QImage shown{500, 300, QImage::Format_RGB32};
};

void drawForEver(Frames& frames, bool uncapped) {
    QImage image(500, 300, QImage::Format_RGB32);
    for (int frame = 0;; ++frame) {
        {
            ImageWindow gw(image);
            if (uncapped) {
                gw.clear();
                wholeframe::draw(gw, frame);
            } else {
                animationframe::draw(gw, frame);
            }
        }
        frames.offer(image);
        if (!uncapped) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* mode = std::getenv("FRAME_LOOP");
    bool uncapped = mode != nullptr && std::string(mode) == "uncapped";
    Frames frames;
    frames.show();
    std::thread(drawForEver, std::ref(frames), uncapped).detach();
    return app.exec();
}
