/*
 * gplatform-input.cpp - the graphics window's input on Qt 6: the window
 * system's mouse and key notifications turned into events.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | mouse handler            | an event filter on the window's content, with mouse      |
 * |                          | tracking on: press (a double click's second press too),  |
 * |                          | release, move without and with a button; positions in    |
 * |                          | the content, whole pixels; a release or drag outside the |
 * |                          | content gives nothing; events posted on the main thread  |
 * | key handler              | the same filter, on the content that takes the focus:    |
 * |                          | the key code from the key's X key symbol by the table of |
 * |                          | special keys (private/gkeyspriv.h), else from the typed  |
 * |                          | text; keys with neither (modifiers, dead keys,           |
 * |                          | media keys) give nothing; an auto-repeat's release is    |
 * |                          | dropped (on X the server is asked to send none); a       |
 * |                          | release carries the code its press had; Ctrl+Q quits,    |
 * |                          | and once the program has finished RETURN goes to the     |
 * |                          | console, which closes                                    |
 * | focus                    | the content takes the keyboard focus by click and by Tab |
 * | a person's record        | each mouse notification and key stroke goes to           |
 * |                          | GWINDOW_RECORD's record first (geventscript.cpp)         |
 *
 * Shared state: keysDown, confined to the main thread. The handlers run on
 * the main thread and post through geventqueue.cpp's MouseEventHandler and
 * postKeyStroke, whose click rule and key-stroke records they feed.
 */
#include <dlfcn.h>

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <cmath>
#include <cstdint>
#include <map>

#include "gevents.h"
#include "gwindow.h"
#include "private/geventscriptpriv.h"
#include "private/geventspriv.h"
#include "private/gkeyspriv.h"
#include "private/hostpriv.h"

namespace {

// The code each key held down was pressed with, by its scan code, so that a
// release whose text changed with the modifiers meanwhile (Shift let go
// before the letter) still carries its press's code. Main thread only.
std::map<quint32, int> keysDown;

// The library's code for a key that types no character, 0 for other keys:
// by the X key symbol, which is the notification's native virtual key on X
// and on Wayland. (The toolkit's own key names X's Clear key Delete.)
int specialKeyCode(const QKeyEvent& event) { return specialKeyOfKeysym(event.nativeVirtualKey()); }

// The key stroke of a press, with key 0 for a key that posts nothing. A key
// of the table wins over its text (Return types "\r", Escape "\x1b"); a
// control character (Ctrl+A gives 1) is the key code but types nothing.
KeyStroke pressOf(const QKeyEvent& event) {
    int special = specialKeyCode(event);
    if (special != 0) return {KeyStroke::Press, special};
    QList<uint> text = event.text().toUcs4();
    if (text.isEmpty()) return {KeyStroke::Press, 0};
    int code = int(text.front());
    return {KeyStroke::Press, code, code >= 32 && code != 127};
}

// The scan code that tells the keys held down apart; the toolkit's key for
// a synthetic event without one.
quint32 keyIdentity(const QKeyEvent& event) {
    return event.nativeScanCode() != 0 ? event.nativeScanCode() : quint32(event.key());
}

void keyPressed(const QKeyEvent& event) {
    KeyStroke stroke = pressOf(event);
    if (stroke.key == 0) return;
    keysDown[keyIdentity(event)] = stroke.key;
    recordKey(stroke);
    postKeyStroke(stroke);
}

void keyReleased(const QKeyEvent& event) {
    if (event.isAutoRepeat()) return;
    auto held = keysDown.find(keyIdentity(event));
    int key = held != keysDown.end() ? held->second : pressOf(event).key;
    if (held != keysDown.end()) keysDown.erase(held);
    if (key == 0) return;
    recordKey({KeyStroke::Release, key});
    postKeyStroke({KeyStroke::Release, key});
}

// The platform's mouse and key notifications for the window's content,
// handed to MouseEventHandler and postKeyStroke; the window still gets
// them too.
class InputForwarder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            if (quitsOrCloses(*static_cast<QKeyEvent*>(event))) return true;
            keyPressed(*static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::KeyRelease) keyReleased(*static_cast<QKeyEvent*>(event));
        int kind = mouseKind(event);
        if (kind < 0) return false;
        auto* content = static_cast<QWidget*>(watched);
        QPointF at = static_cast<QMouseEvent*>(event)->position();
        QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
        bool inside = content->rect().contains(pixel);
        recordMouse(kind, pixel.x(), pixel.y(), inside);
        MouseEventHandler(kind, pixel.x(), pixel.y(), inside);
        return false;
    }

private:
    // The console's keys that end the program work here too: Ctrl+Q quits,
    // and once the program has finished RETURN goes to the console, which
    // then closes both windows.
    static bool quitsOrCloses(QKeyEvent& event) {
        if (event.key() == Qt::Key_Q && event.modifiers() == Qt::ControlModifier) {
            host().endProgram();
        }
        bool isReturn = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
        return isReturn && host().endAfterFinish();
    }

    // The mouse event type of a notification, -1 for other notifications.
    // The second press of a double click comes as a double click of its own.
    static int mouseKind(QEvent* event) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return MOUSE_PRESSED;
            case QEvent::MouseButtonRelease:
                return MOUSE_RELEASED;
            case QEvent::MouseMove:
                return static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton ? MOUSE_MOVED
                                                                                   : MOUSE_DRAGGED;
            default:
                return -1;
        }
    }
};

// Asks the X server to send a key held down as repeated presses alone: by
// default it sends a release before each repeat, which the toolkit tells
// from a real release only when the repeat has already arrived, so that a
// held key would now and then seem let go. Through the X keyboard extension
// of the client library that the toolkit has loaded; elsewhere nothing.
void askForRepeatsWithoutReleases() {
    if (QGuiApplication::platformName() != "xcb") return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    static void* xkb = dlopen("libxcb-xkb.so.1", RTLD_NOW | RTLD_NOLOAD);
    static void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (xkb == nullptr || xcb == nullptr) return;
    using PerClientFlags =
        unsigned (*)(xcb_connection_t*, uint16_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
    using DiscardReply = void (*)(xcb_connection_t*, unsigned);
    auto setFlags = reinterpret_cast<PerClientFlags>(dlsym(xkb, "xcb_xkb_per_client_flags"));
    auto discard = reinterpret_cast<DiscardReply>(dlsym(xcb, "xcb_discard_reply"));
    if (setFlags == nullptr || discard == nullptr) return;
    const uint16_t coreKeyboard = 0x100;
    const uint32_t detectableAutoRepeat = 1;
    unsigned request = setFlags(x11->connection(), coreKeyboard, detectableAutoRepeat,
                                detectableAutoRepeat, 0, 0, 0);
    discard(x11->connection(), request);
}

}  // namespace

void installInputHandlers(QWidget* content) {
    askForRepeatsWithoutReleases();
    content->setMouseTracking(true);
    content->setFocusPolicy(Qt::StrongFocus);
    content->installEventFilter(new InputForwarder(content));
}
