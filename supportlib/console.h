// console.h - settings of the console window that user programs may call.
/**
 * @addtogroup console
 *
 *     setConsoleSize(1000, 700);
 *     setConsoleFont("Monaco-12");
 *
 * Both calls may be made from the user program at any time; the console
 * window takes the new values as soon as its thread gets to them. Without
 * a console (plain mode) they only update the three values below.
 *
 * The three values are what the next call applies, all three together, not
 * what the console starts with: it starts 750 x 300 pixels in the system's
 * fixed-pitch size (9 points on most desktops) and keeps that until the
 * first call, so that setConsoleFont("Monaco-14") alone gives 14 points and
 * 600 x 300. Whatever size is asked, the window stays wholly on its screen,
 * with fewer rows (or columns) showing where the screen is too small.
 * A program linked with the console-stubs module instead gets versions of
 * both calls that do nothing.
 *
 * @{
 */
#ifndef SUPPORTLIB_CONSOLE_H
#define SUPPORTLIB_CONSOLE_H

#include <string>

/// Point size of the console font; 18 until setConsoleFont gives another.
extern int pointSize;
/// Width of the console's content area in pixels; 600 until setConsoleSize.
extern int pixelWidth;
/// Height of the console's content area in pixels; 300 until setConsoleSize.
extern int pixelHeight;

/// Takes the point size from a font name of the form family-size
/// ("Monaco-12", also "Monaco-12pt") and applies it together with the stored
/// content size. A name without that form ("Courier-BOLD-18", "Monaco",
/// "-12", or a size beyond the range of int) keeps the current point size
/// but still applies the stored values. The console always uses DejaVu Sans Mono
/// (the system's fixed-pitch font where that is missing); family and style
/// are not used. Never fails.
void setConsoleFont(const std::string& font);

/// Sets the console's content area to width x height pixels, each value
/// rounded as (int)(value + 0.5), and applies it with the current point
/// size. A console alone is centred again for its new size, 100 pixels
/// below the top of its screen; one placed beside a graphics window keeps
/// its top-left corner. Either moves, and shows less, as far as it must to
/// stay wholly on its screen. Values beyond the range of int are clamped to
/// it (NaN gives 0). Never fails.
void setConsoleSize(double width, double height);
/// @}

#endif
