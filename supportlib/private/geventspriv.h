/*
 * geventspriv.h - the event dispatch's entry points inside the platform
 * layer (gplatform-input.cpp, geventqueue.cpp, gintervaltimer.cpp), for the
 * graphics window's mouse hook and for tests. Names the window toolkit's
 * widget class but needs none of its headers.
 *
 *     MouseEventHandler(MOUSE_PRESSED, 10, 10, true);
 *     MouseEventHandler(MOUSE_RELEASED, 11, 9, true);  // also posts MOUSE_CLICKED
 */
#ifndef SUPPORTLIB_PRIVATE_GEVENTSPRIV_H
#define SUPPORTLIB_PRIVATE_GEVENTSPRIV_H

#include "gevents.h"

class QWidget;

/// Makes the window's content report mouse moves without a button too and
/// hands its mouse notifications to MouseEventHandler. Main thread only.
void installMouseHandler(QWidget* content);

/// Turns one mouse notification of the graphics window into events: kind is
/// MOUSE_PRESSED, MOUSE_RELEASED, MOUSE_MOVED or MOUSE_DRAGGED, (x, y) the
/// position relative to the content's top-left corner in pixels. Posts the
/// event, and MOUSE_CLICKED after a release that completes a click; a
/// position outside the content (insideContent false) or another kind
/// produces nothing and leaves the click state alone. Main thread only.
void MouseEventHandler(int kind, double x, double y, bool insideContent);

/// Posts e, then MOUSE_CLICKED at the same place when e is a release that
/// completes a click with the mouse event posted before it (a press within
/// 2 pixels, less than 500 ms earlier). Keeps e as that event for the next
/// call. Call only from the thread that delivers mouse input.
void postMouseEvent(const GMouseEvent& e);

/// True while the interval timer runs: from its start until stopIntervalTimer
/// or its last counted tick.
bool intervalTimerRuns();

#endif
