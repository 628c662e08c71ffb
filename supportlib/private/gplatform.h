/*
 * gplatform.h - the graphics platform layer that GWindow calls: the one
 * window, its drawing buffer and lock, the flush to the screen, and the
 * shapes. Free of the window toolkit.
 *
 * Window ids: 1 is the window, 0 a closed handle (queries fail, drawing
 * still draws), and a negative id tells a drawing operation that its caller
 * already holds the drawing lock and chose the surface (the flush does,
 * for the painter).
 */
#ifndef SUPPORTLIB_PRIVATE_GPLATFORM_H
#define SUPPORTLIB_PRIVATE_GPLATFORM_H

#include <cstdint>
#include <string>
#include <vector>

#include "gtypes.h"
#include "vector.h"

class GPainter;

/// The layer's operations. It has no state of its own: every instance works
/// on the one window of the process.
class GPlatform {
public:
    /// Makes the window, width x height, and its buffer the first time;
    /// later calls change nothing. Returns the window's id, 1.
    int createGWindow(double width, double height);
    /// Does nothing: the window stays until the program ends.
    void closeGWindow(int id);
    /// Does nothing.
    void setVisible(int id, bool visible);
    /// Always true.
    bool isVisible(int id);
    /// The content width in pixels. Errors: those of the entry check (see
    /// the file comment of gplatform-mac.cpp).
    double getWindowWidth(int id);
    /// The content height in pixels. Errors as getWindowWidth.
    double getWindowHeight(int id);
    /// Stores title and shows it on the window.
    void setWindowTitle(int id, std::string title);
    /// The stored title, "Graphics Window" before any.
    std::string getWindowTitle(int id);
    /// Asks for a flush of the buffer to the screen; nothing before the
    /// window exists.
    void repaint(int id);
    /// Erases the buffer to white. Errors as getWindowWidth.
    void clear(int id);
    /// Repaints, then sleeps milliseconds. Errors: "initGraphics has not
    /// been called", "Cannot call pause() with a negative value".
    void pause(double milliseconds);
    /// Takes ownership of painter (may be null), releasing the one before.
    void setPainter(GPainter* painter);

    /// A line, both end points included.
    void drawLine(int id, double x0, double y0, double x1, double y1);
    /// The outline of the box x..x + width, y..y + height (inclusive).
    void drawRect(int id, double x, double y, double width, double height);
    /// The filled box of drawRect.
    void fillRect(int id, double x, double y, double width, double height);
    /// The outline of the oval inscribed in drawRect's box.
    void drawOval(int id, double x, double y, double width, double height);
    /// The filled oval inscribed in drawRect's box.
    void fillOval(int id, double x, double y, double width, double height);
    /// An arc of that oval; angles in degrees, counter-clockwise from 3 o'clock.
    void drawArc(int id, double x, double y, double width, double height, double start,
                 double sweep);
    /// The filled wedge of that arc.
    void fillArc(int id, double x, double y, double width, double height, double start,
                 double sweep);
    /// The closed outline through the points shifted by (dx, dy).
    void drawPolygon(int id, const Vector<GPoint>& points, double dx, double dy);
    /// The filled polygon, even-odd rule. Errors: "GPolygon: Can't create region".
    void fillPolygon(int id, const Vector<GPoint>& points, double dx, double dy);
    /// Sets the pen colour (packed RGB; the top byte is kept but not drawn).
    /// Errors as getWindowWidth.
    void setColor(int id, int rgb);
    /// The pen colour as set. Errors as getWindowWidth.
    int getColor(int id);
};

/// Writes what the window shows as PNG to the file that the environment
/// variable GWINDOW_SNAPSHOT names, once per process; nothing when it is
/// unset or no window exists.
void writeGraphicsSnapshot();

/// A copy of a picture's pixels, row by row, each 0xRRGGBB.
struct PixelCopy {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    /// The pixel at (x, y).
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

/// The drawing buffer's pixels (empty before the first window), taken under
/// the drawing lock.
PixelCopy copyBufferPixels();

/// What the window showed after the last flush: the buffer and the painter.
PixelCopy copyShownPixels();

/// The pen's current point, (0, 0); it never moves. Errors: "initGraphics
/// has not been called".
double getCurrentX();
/// See getCurrentX.
double getCurrentY();

#endif
