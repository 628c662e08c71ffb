/*
 * windowfocus.h - makes a shown window the one that takes the keyboard.
 *
 *     bringToFrontAsKeyWindow(consoleWindow);
 */
#ifndef SUPPORTLIB_WINDOWFOCUS_H
#define SUPPORTLIB_WINDOWFOCUS_H

class QWidget;

/// Shows (restoring it when it is minimised) and raises the window and gives
/// it the keyboard focus. On X11 a
/// window that was already on screen takes the focus even when another
/// program's window had it last: the toolkit's own request carries the time
/// of this program's last event, which the X server ignores once another
/// window got the focus later. Call on the main thread.
void bringToFrontAsKeyWindow(QWidget* window);

#endif
