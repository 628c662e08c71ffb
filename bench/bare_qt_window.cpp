// The bare Qt side of the first-content benchmark: a 500 x 300 widget at
// (0, 60) of the screen that paints itself #3366CC.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Content : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0x33, 0x66, 0xCC));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Content content;
    content.setFixedSize(500, 300);
    content.setGeometry(0, 60, 500, 300);
    content.show();
    return app.exec();
}
