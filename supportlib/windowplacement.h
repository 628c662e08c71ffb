/*
 * windowplacement.h - where the graphics window and the console go on the
 * screen: a console alone centred near the top of its screen; with a
 * picture, its content at (0, 60) of the primary screen, and the console
 * wholly on that screen, below the picture where it fits, else
 * beside it, else as much of it as fits at the screen's bottom (where its
 * input line shows). Whatever size the console is given, it stays wholly on
 * its screen (frameWithin).
 *
 *     QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
 *     QRect console = consoleFrameFor(screen, picture, QSize(500, 250));
 */
#ifndef SUPPORTLIB_WINDOWPLACEMENT_H
#define SUPPORTLIB_WINDOWPLACEMENT_H

#include <QPoint>
#include <QRect>
#include <QSize>

/// Where the graphics window's content goes: 60 pixels below the top-left
/// corner of the primary screen's geometry `screen`, leaving room for its
/// title bar.
QPoint pictureCornerOn(const QRect& screen);

/// Where the content of a console without a graphics window goes: centred
/// across the usable area `screen` of its screen, 100 pixels below its top.
QPoint consoleCornerOn(const QRect& screen, QSize content);

/// The frame `frame` made to lie wholly on the usable area `screen`: no
/// larger than it, and moved up or left (down or right) only as far as
/// that needs.
QRect frameWithin(const QRect& screen, const QRect& frame);

/// The console's frame for the size `console`, on the usable area `screen`
/// of the screen that holds the picture (its content, `picture`): below the
/// picture when it fits there whole; else beside it, to its right, as wide
/// as the room there allows when that is at least 240 pixels; else as much
/// of it as the screen holds, at the screen's bottom.
QRect consoleFrameFor(const QRect& screen, const QRect& picture, QSize console);

#endif
