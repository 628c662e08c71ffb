/*
 * console.h - settings of the console window that user programs may call.
 *
 *     setConsoleSize(1000, 700);
 *     setConsoleFont("Courier-BOLD-18");
 *
 * A program linked with the console-stubs module instead gets versions of
 * both calls that do nothing.
 */
#ifndef SUPPORTLIB_CONSOLE_H
#define SUPPORTLIB_CONSOLE_H

#include <string>

/// Sets the console's font size from a font string such as "Courier-BOLD-18".
void setConsoleFont(const std::string& font);

/// Sets the size of the console's content area, in pixels.
void setConsoleSize(double width, double height);

#endif
