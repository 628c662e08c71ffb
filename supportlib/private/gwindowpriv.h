/*
 * gwindowpriv.h - what the graphics window shares with its platform layer.
 */
#ifndef SUPPORTLIB_PRIVATE_GWINDOWPRIV_H
#define SUPPORTLIB_PRIVATE_GWINDOWPRIV_H

#include <atomic>

class GWindow;

/// The window made last by a public constructor, null when it has been
/// destroyed or none was made. Written on the user program's thread; the
/// platform layer reads it on the main thread too.
extern std::atomic<GWindow*> currentWindow;

#endif
