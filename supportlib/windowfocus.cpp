#include "windowfocus.h"

#include <dlfcn.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdint>

namespace {

// Sets the X input focus to the window as of now, through the X client
// library that the toolkit has already loaded.
void focusNow(QWidget* window) {
    if (QGuiApplication::platformName() != "xcb") return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    static void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (xcb == nullptr) return;
    using SetInputFocus = unsigned (*)(xcb_connection_t*, uint8_t, uint32_t, uint32_t);
    using Flush = int (*)(xcb_connection_t*);
    auto setInputFocus = reinterpret_cast<SetInputFocus>(dlsym(xcb, "xcb_set_input_focus"));
    auto flush = reinterpret_cast<Flush>(dlsym(xcb, "xcb_flush"));
    if (setInputFocus == nullptr || flush == nullptr) return;
    const uint8_t revertToParent = 2;
    const uint32_t currentTime = 0;
    setInputFocus(x11->connection(), revertToParent, uint32_t(window->winId()), currentTime);
    flush(x11->connection());
}

// Gives a window that is on its way to the screen the focus once it shows:
// until then the X server refuses it.
class FocusWhenExposed : public QObject {
public:
    explicit FocusWhenExposed(QWidget* window) : QObject(window), window(window) {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            focusNow(window);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window;
};

}  // namespace

void bringToFrontAsKeyWindow(QWidget* window) {
    bool wasShown = window->isVisible() && !window->isMinimized();
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (wasShown || window->windowHandle()->isExposed()) {
        focusNow(window);
    } else {
        new FocusWhenExposed(window);
    }
}
