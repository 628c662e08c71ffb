/*
 * gwindow.h - the graphics window: lines, rectangles, ovals, arcs and
 * polygons in a colour of the program's choice.
 *
 *     GWindow gw;                        // 500 x 300, shown at once
 *     gw.setColor("BLUE");
 *     gw.fillRect(10, 20, 100, 50);
 *     gw.setColor("#FF8000");
 *     gw.drawPolarLine(250, 150, 100, 45);
 *     pause(1000);                       // shows the picture, then waits
 *
 * There is one window per process: the first GWindow creates it with its
 * size, and every later GWindow is one more handle on the same window. The
 * program draws into a picture kept in memory; the screen shows it after a
 * repaint, which repaint(), pause() and the blocking event reads request.
 * A rectangle of width w covers w + 1 columns of pixels, like a one-pixel
 * pen traced along the edges of a w by h box; every coordinate and size is
 * rounded to the nearest whole pixel, halves upward.
 *
 * Without a console (NOCONSOLE set, or no display) the window exists only
 * in memory: drawing and every query work the same, and repaints run at
 * once on the calling thread. When the environment variable
 * GWINDOW_SNAPSHOT names a file, the picture the window shows is written
 * there as PNG when the program ends.
 */
#ifndef SUPPORTLIB_GWINDOW_H
#define SUPPORTLIB_GWINDOW_H

#include <string>

#include "gtypes.h"
#include "vector.h"

class GWindow;

/// A repaint callback: the window calls it after every copy of the picture
/// to the screen, on the window's own thread, with a handle whose drawing
/// lands on the screen over the picture without changing the picture.
/// Made by GWindow::setPainter.
class GPainter {
public:
    /// A painter that calls fn.
    explicit GPainter(void (*fn)(GWindow&));
    virtual ~GPainter() = default;
    /// Calls the painter's function with gw.
    virtual void repaint(GWindow& gw);

private:
    void (*paintFunction)(GWindow&);
};

/// A handle on the one graphics window.
class GWindow {
public:
    /// The window, 500 x 300 when it is the first, made visible.
    GWindow();
    /// The window, 500 x 300 when it is the first; visible changes nothing.
    explicit GWindow(bool visible);
    /// The window, width x height when it is the first.
    GWindow(double width, double height);
    /// The window, width x height when it is the first; visible changes nothing.
    GWindow(double width, double height, bool visible);
    /// A handle with the given id, for the library's own use: -1 draws on
    /// the screen during a repaint. Touches nothing else.
    explicit GWindow(int id);
    /// Closes this handle; the window stays on the screen.
    ~GWindow();

    /// Turns this handle into a closed one: queries through it then fail with
    /// "Graphics window has been closed", drawing through it still draws.
    void close();

    /// Does nothing: the window stays on the screen.
    void setVisible(bool flag);
    /// Always true.
    bool isVisible() const;
    /// Asks for the screen to show the picture; returns at once.
    void repaint();
    /// Erases the picture to white (without a repaint).
    /// Errors: "initGraphics has not been called", "Graphics window has been closed".
    void clear();
    /// The window's content width in pixels. Errors as clear().
    double getWidth() const;
    /// The window's content height in pixels. Errors as clear().
    double getHeight() const;
    /// Shows title (UTF-8) in the window's title bar.
    void setWindowTitle(std::string title);
    /// The title last set, "Graphics Window" before any.
    std::string getWindowTitle() const;

    /// A line from (x0, y0) to (x1, y1), both end points included.
    void drawLine(double x0, double y0, double x1, double y1);
    /// A line from p0 to p1.
    void drawLine(const GPoint& p0, const GPoint& p1);
    /// A line of length r from (x0, y0) at theta degrees counter-clockwise
    /// from the x axis; returns its end point, where the next can start.
    GPoint drawPolarLine(double x0, double y0, double r, double theta);
    /// drawPolarLine from p0.
    GPoint drawPolarLine(const GPoint& p0, double r, double theta);
    /// The outline of a box: columns x to x + width, rows y to y + height.
    void drawRect(double x, double y, double width, double height);
    /// The outline of r.
    void drawRect(const GRectangle& r);
    /// The filled box of drawRect.
    void fillRect(double x, double y, double width, double height);
    /// The filled box r.
    void fillRect(const GRectangle& r);
    /// The outline of the oval inscribed in drawRect's box.
    void drawOval(double x, double y, double width, double height);
    /// The oval inscribed in r.
    void drawOval(const GRectangle& r);
    /// The filled oval inscribed in drawRect's box.
    void fillOval(double x, double y, double width, double height);
    /// The filled oval inscribed in r.
    void fillOval(const GRectangle& r);
    /// An arc of the oval in drawRect's box, from start degrees (0 at 3
    /// o'clock, counter-clockwise) over sweep degrees, both rounded.
    void drawArc(double x, double y, double width, double height, double start, double sweep);
    /// drawArc in r.
    void drawArc(const GRectangle& r, double start, double sweep);
    /// The filled wedge between drawArc's arc and the oval's centre.
    void fillArc(double x, double y, double width, double height, double start, double sweep);
    /// fillArc in r.
    void fillArc(const GRectangle& r, double start, double sweep);
    /// The closed outline through the points shifted by (dx, dy), added
    /// before rounding; nothing for fewer than two points.
    void drawPolygon(const Vector<GPoint>& polygon, double dx, double dy);
    /// drawPolygon shifted by offset.
    void drawPolygon(const Vector<GPoint>& polygon, const GPoint& offset);
    /// drawPolygon without shift.
    void drawPolygon(const Vector<GPoint>& polygon);
    /// The filled polygon (even-odd rule) of drawPolygon.
    void fillPolygon(const Vector<GPoint>& polygon, double dx, double dy);
    /// fillPolygon shifted by offset.
    void fillPolygon(const Vector<GPoint>& polygon, const GPoint& offset);
    /// fillPolygon without shift.
    void fillPolygon(const Vector<GPoint>& polygon);

    /// Sets the pen colour by name ("Light Gray", "RED") or as "#RRGGBB".
    /// Errors: "setColor: Illegal color - " or "setColor: Undefined color - "
    /// with color, and those of clear().
    void setColor(std::string color);
    /// The pen colour as "#RRGGBB", "" when set to "". Errors as clear().
    std::string getColor() const;

    /// Installs fn as the window's painter (see GPainter), replacing and
    /// releasing the one before; nullptr removes it.
    void setPainter(void (*fn)(GWindow&));

private:
    int windowId;
    std::string colorName;
};

/// Asks the current window (the one made last) for a repaint; does nothing
/// without one.
void repaint();

/// Repaints, then waits milliseconds (a value below 1 does not wait).
/// Errors: "initGraphics has not been called",
/// "Cannot call pause() with a negative value".
void pause(double milliseconds);

/// Repaints the current window, then ends the program (status 0).
void exitGraphics();

/// The colour for a name or "#" form, as GWindow::setColor takes it: packed
/// RGB (red in bits 16 to 23), -1 for "". Errors as GWindow::setColor.
int convertColorToRGB(std::string colorName);

/// "#RRGGBB" for the low 24 bits of rgb, "" for -1.
std::string convertRGBToColor(int rgb);

/// The screen's width in pixels (0 without a screen).
double getScreenWidth();
/// The screen's height in pixels (0 without a screen).
double getScreenHeight();
/// The screen's horizontal resolution in dots per inch (72 without a screen).
double getScreenResolution();
/// The screen's vertical resolution in dots per inch (72 without a screen).
double getYResolution();
/// Before the first window: the size that setWindowSize stores (the first
/// window's own size still wins). Afterwards: nothing.
void setWindowSize(double width, double height);
/// The library's special key code (256 to 286) for a platform key code of
/// the form 0x6B73VV00, 0 for any other value.
int convertKeyCode(int code);

#endif
