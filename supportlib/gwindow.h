// gwindow.h - the graphics window: lines, rectangles, ovals, arcs and
// polygons in a colour of the program's choice, text and images.
/**
 * @class GWindow
 * The graphics window: lines, rectangles, ovals, arcs and polygons in a
 * colour of the program's choice, text and images.
 *
 *     GWindow gw;                        // 500 x 300, shown at once
 *     gw.setColor("BLUE");
 *     gw.fillRect(10, 20, 100, 50);
 *     gw.setColor("#FF8000");
 *     gw.drawPolarLine(250, 150, 100, 45);
 *     gw.setFont("Serif-Bold-20");
 *     gw.drawString("Score: 10", 20, 40);
 *     gw.drawImage("ship.png", 100, 80); // ./ship.png, else images/ship.png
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
 *
 * @see GPainter, GPoint, GRectangle, waitForClick(), and the examples scene,
 * text, paint and snake
 */
#ifndef SUPPORTLIB_GWINDOW_H
#define SUPPORTLIB_GWINDOW_H

#include <string>

#include "gtypes.h"
#include "vector.h"

/// @addtogroup graphics
/// @{

class GWindow;

/// A repaint callback: the window calls it after every copy of the picture
/// to the screen, on the window's own thread, with a handle whose drawing
/// lands on the screen over the picture without changing the picture.
/// Whatever the painter calls, the program's picture, colour and font stay
/// as they were: clear() erases only what that repaint shows, and each call
/// starts with the program's colour and font and no saved states, changed
/// only for that call. Inside it repaint() asks for nothing and pause()
/// fails, since the window waits for it. Made by GWindow::setPainter.
///
///     GPoint cursor;                         // where the mouse was last seen
///     void drawCursor(GWindow& screen) {     // over the picture, not in it
///         screen.setColor("RED");
///         screen.drawRect(cursor.getX() - 5, cursor.getY() - 5, 10, 10);
///     }
///     ...
///     gw.setPainter(drawCursor);
///
/// @see GWindow::setPainter(), GWindow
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
    // The library's own calls, left out of the reference.
    /// @cond
    /// A handle with the given id, for the library's own use: -1 draws on
    /// the screen during a repaint. Touches nothing else.
    explicit GWindow(int id);
    /// @endcond
    /// Closes this handle; the window stays on the screen.
    ~GWindow();

    /// Turns this handle into a closed one: queries through it then fail with
    /// "Graphics window has been closed", drawing through it still draws.
    void close();

    /// Does nothing: the window stays on the screen.
    void setVisible(bool flag);
    /// Always true.
    bool isVisible() const;
    /// Asks for the screen to show the picture; returns at once. Inside a
    /// painter it asks for nothing.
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

    // ---- Fonts and text ----

    /// Sets the font from a string "family-style-size", e.g. "Serif-Bold-20",
    /// "Monospaced-12", "*-Italic" ("*" keeps a field), or a ';' list of them
    /// tried in order. Families: Serif, SansSerif, Monospaced, Default (and
    /// Times New Roman, Arial, Helvetica Neue, Courier New) or any installed
    /// family; styles Plain, Bold, Italic, BoldItalic; the size in points,
    /// one pixel each. A family alone, without '-', is taken when known and
    /// otherwise ignored. Errors: "Illegal style: " + the style,
    /// "stringToInteger: Illegal integer format (" + the size + ")",
    /// "Unknown font " + font + ";" when no family is known, and those of
    /// clear().
    void setFont(std::string font);
    /// The font as such a string, e.g. "Default-10" at the start. Errors as clear().
    std::string getFont() const;
    /// How far the font rises above the baseline, in pixels. Errors as clear().
    double getFontAscent() const;
    /// How far it reaches below the baseline, in pixels. Errors as clear().
    double getFontDescent() const;
    /// The distance between two lines' baselines: ascent, descent and
    /// leading. Errors as clear().
    double getFontHeight() const;
    /// The width of str (UTF-8) in the font, in pixels; 0 for "". Errors:
    /// "initGraphics has not been called".
    double getStringWidth(std::string str) const;
    /// Draws str (UTF-8) in the pen colour, the left end of its baseline at
    /// (x, y), over what is there (no background box).
    void drawString(std::string str, double x, double y);
    /// drawString at pt.
    void drawString(std::string str, const GPoint& pt);
    /// Saves the pen colour and the font family (not its style or size).
    /// Errors as clear().
    void saveGraphicsState();
    /// Brings back the colour and family saved last. Errors: "pop:
    /// Attempting to pop an empty stack", and those of clear().
    void restoreGraphicsState();

    // ---- Images ----

    /// Draws the image file name (PNG, JPEG, GIF, BMP, PBM/PGM/PPM, XBM,
    /// XPM), looked up in the working directory and then in its folder
    /// "images" (a name that begins with "/" is used as it is), at its own size with its top-left
    /// corner at (x, y). Errors: "Cannot find image named " + name, "Invalid image format for "
    /// + name (not an image), "Could not open image for " + name (a damaged
    /// one).
    void drawImage(std::string name, double x, double y);
    /// drawImage at pt.
    void drawImage(std::string name, const GPoint& pt);
    /// Always fails: "Not yet implemented".
    void drawImage(std::string name, double x, double y, double width, double height);
    /// Always fails: "Not yet implemented".
    void drawImage(std::string name, const GRectangle& r);
    /// (0, 0, width, height) of the image file name. Errors as drawImage.
    GRectangle getImageBounds(std::string name);

private:
    int windowId;
    std::string colorName;
};

/// Asks the current window (the one made last) for a repaint; does nothing
/// without one, and inside a painter, which a repaint runs.
void repaint();

/// Repaints, then waits milliseconds (a value below 1 does not wait).
/// Errors: "initGraphics has not been called", "Cannot call pause() inside
/// a painter" (the painter is then reported and removed),
/// "Cannot call pause() with a negative value".
void pause(double milliseconds);

/// Repaints the current window, then ends the program (status 0), with or
/// without a console and from any thread; never returns. The console's
/// finish line does not show, and the snapshot (GWINDOW_SNAPSHOT) is written.
[[noreturn]] void exitGraphics();

/// The colour for a name or "#" form, as GWindow::setColor takes it: packed
/// RGB (red in bits 16 to 23), -1 for "". Errors as GWindow::setColor.
int convertColorToRGB(std::string colorName);

/// "#RRGGBB" for the low 24 bits of rgb, "" for -1.
std::string convertRGBToColor(int rgb);

/// The screen's width in pixels (0 without a console, when there is no screen).
double getScreenWidth();
/// The screen's height in pixels (0 without a console).
double getScreenHeight();
/// The screen's horizontal resolution in dots per inch (72 without a console).
double getScreenResolution();
/// The screen's vertical resolution in dots per inch (72 without a console).
double getYResolution();
/// Before the first window: the size that setWindowSize stores (the first
/// window's own size still wins). Afterwards: nothing.
void setWindowSize(double width, double height);
// The library's own calls, left out of the reference.
/// @cond
/// The library's special key code (256 to 286) for a platform key code of
/// the form 0x6B73VV00, 0 for any other value.
int convertKeyCode(int code);
/// @endcond

// ---- Text and pictures outside GWindow ----

/// The font's style bits as set (1 bold, 2 italic). Errors: "initGraphics
/// has not been called".
int getStyle();
/// Stores style unchanged; bits 0 and 1 take effect. Errors as getStyle.
void setStyle(int style);
/// The font's size in points as set. Errors as getStyle.
int getPointSize();
/// Stores size unchanged; text at a size no font has (below 1, above 4000)
/// draws nothing and measures 0. Errors as getStyle.
void setPointSize(int size);
// The library's own calls, left out of the reference.
/// @cond
/// GWindow::getStringWidth for the window with that id.
double textStringWidth(int id, std::string text);
/// @endcond
/// Loads an image file as GWindow::drawImage finds it, keeps it and returns
/// its index: every call gives a new one. Errors as GWindow::drawImage.
int openImage(std::string name);
/// The width of the image at index. Errors: "Selection index out of range".
int getImageWidth(int index);
/// The height of the image at index. Errors: "Selection index out of range".
int getImageHeight(int index);
/// Does nothing: images stay loaded.
void closeImage(int index);
/// The width of the picture file name in the folder "Pictures". Errors:
/// "Cannot find picture named " + name + ".  Make sure that it exists and is
/// in the Pictures folder.", "Invalid picture format: " + name,
/// "Could not open picture: " + name.
double getPictureWidth(std::string name);
/// The height of that picture. Errors as getPictureWidth.
double getPictureHeight(std::string name);
// The library's own calls, left out of the reference.
/// @cond
/// Draws that picture at its own size with its top-left corner at the
/// pen's current point (0, 0). Errors as getPictureWidth.
void drawNamedPicture(int id, std::string name);
/// @endcond
/// @}

#endif
