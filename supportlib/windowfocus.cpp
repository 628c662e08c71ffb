#include "windowfocus.h"

#include <dlfcn.h>

#include <QGuiApplication>
#include <QWidget>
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

}  // namespace

void bringToFrontAsKeyWindow(QWidget* window) {
    bool wasShown = window->isVisible() && !window->isMinimized();
    window->show();
    window->raise();
    window->activateWindow();
    if (wasShown) focusNow(window);
}
