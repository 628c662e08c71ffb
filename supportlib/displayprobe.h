/*
 * displayprobe.h - whether the console window can be shown, asked before
 * the window toolkit starts (which would abort without a display).
 *
 *     DisplayChoice display = chooseDisplay(false);
 *     if (!display.reason.empty()) runInTheTerminal(display.reason);
 *     else if (!display.platform.empty()) usePlatform(display.platform);
 *     startTheToolkit();
 *     closeDisplayProbe();
 */
#ifndef SUPPORTLIB_DISPLAYPROBE_H
#define SUPPORTLIB_DISPLAYPROBE_H

#include <string>

/// Where the console window can show.
struct DisplayChoice {
    /// "xcb" or "wayland" when the toolkit should be told which display
    /// answered; empty when QT_QPA_PLATFORM already names the platform.
    std::string platform;
    /// Empty when the window can show; otherwise why not, for example
    /// "DISPLAY and WAYLAND_DISPLAY are not set".
    std::string reason;
};

/// Finds a display that answers: the X display named by DISPLAY first, then
/// the Wayland compositor named by WAYLAND_DISPLAY when waylandSupported.
/// A platform chosen in QT_QPA_PLATFORM is kept; one other than xcb or
/// wayland needs no display. A display that does not answer within a few
/// seconds counts as unreachable.
DisplayChoice chooseDisplay(bool waylandSupported);

/// Closes the connection that chooseDisplay kept open to the X server, once
/// the toolkit has connected (a server whose last client leaves resets, and
/// refuses connections meanwhile).
void closeDisplayProbe();

#endif
