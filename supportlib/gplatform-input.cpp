/*
 * gplatform-input.cpp - the graphics window's input on Qt 6: the window
 * system's mouse notifications turned into events, and the table of key
 * codes.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | mouse handler            | an event filter on the window's content, with mouse      |
 * |                          | tracking on: press (a double click's second press too),  |
 * |                          | release, move without and with a button; positions in    |
 * |                          | the content, whole pixels; a release or drag outside the |
 * |                          | content gives nothing; events posted on the main thread  |
 * | key codes                | convertKeyCode: the fixed table of virtual keys below    |
 *
 * Shared state: none of its own. The handler runs on the main thread and
 * posts through geventqueue.cpp, whose click rule it feeds; currentWindow is
 * an atomic written by the user program's thread.
 */
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <cmath>

#include "gevents.h"
#include "gwindow.h"
#include "private/geventspriv.h"
#include "private/gwindowpriv.h"

namespace {

// The platform's mouse notifications for the window's content, handed to
// MouseEventHandler; the events go on to the window as before.
class MouseForwarder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        int kind = mouseKind(event);
        if (kind < 0) return false;
        auto* content = static_cast<QWidget*>(watched);
        QPointF at = static_cast<QMouseEvent*>(event)->position();
        QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
        MouseEventHandler(kind, pixel.x(), pixel.y(), content->rect().contains(pixel));
        return false;
    }

private:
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

}  // namespace

void installMouseHandler(QWidget* content) {
    content->setMouseTracking(true);
    content->installEventFilter(new MouseForwarder(content));
}

void MouseEventHandler(int kind, double x, double y, bool insideContent) {
    bool known = kind == MOUSE_PRESSED || kind == MOUSE_RELEASED || kind == MOUSE_MOVED ||
                 kind == MOUSE_DRAGGED;
    if (!insideContent || !known) return;
    postMouseEvent(GMouseEvent(MouseEventType(kind), currentWindow, x, y));
}

int convertKeyCode(int code) {
    static const struct {
        int virtualKey, result;
    } keys[] = {{0x35, 256}, {0x33, 257}, {0x30, 258}, {0x24, 259}, {0x47, 260}, {0x4C, 261},
                {0x7E, 262}, {0x7D, 263}, {0x7B, 264}, {0x7C, 265}, {0x72, 266}, {0x73, 267},
                {0x74, 268}, {0x79, 269}, {0x75, 270}, {0x77, 271}, {0x7A, 272}, {0x78, 273},
                {0x63, 274}, {0x76, 275}, {0x60, 276}, {0x61, 277}, {0x62, 278}, {0x64, 279},
                {0x65, 280}, {0x6D, 281}, {0x67, 282}, {0x6F, 283}, {0x69, 284}, {0x6B, 285},
                {0x71, 286}};
    if ((unsigned(code) & 0xFFFF00FFu) != 0x6B730000u) return 0;
    int virtualKey = code >> 8 & 0xFF;
    for (const auto& key : keys) {
        if (key.virtualKey == virtualKey) return key.result;
    }
    return 0;
}
