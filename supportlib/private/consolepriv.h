/*
 * consolepriv.h - where the console settings (console.h, console.cpp) end:
 * the call that gives the console window its font and size, which the
 * console frame (mainwrapper.cpp) defines. Its own header, so that the
 * settings need none of the frame's and the two modules do not include each
 * other; a program linked with the console stubs in place of console.cpp
 * does not call it. Free of the window toolkit.
 *
 *     mmSetConsoleProps(pointSize, pixelWidth, pixelHeight);
 */
#ifndef SUPPORTLIB_PRIVATE_CONSOLEPRIV_H
#define SUPPORTLIB_PRIVATE_CONSOLEPRIV_H

/// Gives the console its monospace font at point size `size` and a content
/// area of width x height, keeping its top-left corner. Callable from any
/// thread; does nothing when there is no console.
void mmSetConsoleProps(int size, int width, int height);

#endif
