/*
 * gplatform.h - the graphics platform layer that GWindow calls: the one
 * window, its drawing buffer and lock, the flush to the screen, and the
 * shapes. Free of the window toolkit.
 *
 * Window ids: 1 is the window, 0 a closed handle (queries fail, drawing
 * still draws), and a negative id tells a drawing operation that its caller
 * already holds the drawing lock (the flush does, for the painter). On the
 * thread that runs the painter every operation, whatever its id, draws on
 * what that flush shows and uses the painter's own pen.
 */
#ifndef SUPPORTLIB_PRIVATE_GPLATFORM_H
#define SUPPORTLIB_PRIVATE_GPLATFORM_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gtypes.h"
#include "vector.h"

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
    /// private/gdrawingscopepriv.h).
    double getWindowWidth(int id);
    /// The content height in pixels. Errors as getWindowWidth.
    double getWindowHeight(int id);
    /// Stores title and shows it on the window.
    void setWindowTitle(int id, std::string title);
    /// The stored title, "Graphics Window" before any.
    std::string getWindowTitle(int id);
    /// Asks for a flush of the buffer to the screen; nothing before the
    /// window exists, nor inside a painter.
    void repaint(int id);
    /// Erases the buffer to white; in the painter, what that flush shows.
    /// Errors as getWindowWidth.
    void clear(int id);
    /// Repaints, then sleeps milliseconds. Errors: "initGraphics has not
    /// been called", "Cannot call pause() inside a painter", "Cannot call
    /// pause() with a negative value".
    void pause(double milliseconds);
    /// Replaces the painter, the call that each flush runs on what the
    /// window shows, with a pen of its own (empty: none). The graphics
    /// window's painter draws through a window of id -1.
    void setPainter(std::function<void()> painter);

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
    /// The filled polygon, even-odd rule; nothing for fewer than two points.
    void fillPolygon(int id, const Vector<GPoint>& points, double dx, double dy);
    /// Sets the pen colour (packed RGB; the top byte is kept but not drawn).
    /// Errors as getWindowWidth.
    void setColor(int id, int rgb);
    /// The pen colour as set. Errors as getWindowWidth.
    int getColor(int id);

    // ---- Fonts and text ----

    /// Sets the current font from a font string "family-style-size" (any
    /// field "*" keeps its value) or a ';' list of them, the first whose
    /// family is known winning; a bare family (no '-') is taken when known
    /// and otherwise ignored. Errors: "Illegal style: " + the style field,
    /// those of stringToInteger for the size, "Unknown font " + the list
    /// and ';' when no entry is known, and those of getWindowWidth.
    void setFont(int id, std::string font);
    /// The current font as a font string, e.g. "Times New Roman-Bold-20".
    /// Errors as getWindowWidth.
    std::string getFont(int id);
    /// The current font's ascent in whole pixels (0 at a size no font has).
    /// Errors as getWindowWidth.
    double getFontAscent(int id);
    /// The current font's descent in whole pixels. Errors as getWindowWidth.
    double getFontDescent(int id);
    /// Ascent + descent + leading. Errors as getWindowWidth.
    double getFontHeight(int id);
    /// The width of text (UTF-8) in the current font, in whole pixels.
    /// Errors: "initGraphics has not been called" (the id is not checked).
    double getStringWidth(int id, std::string text);
    /// Draws text (UTF-8) in the pen colour with the left end of its
    /// baseline at (x, y), over the pixels beneath.
    void drawString(int id, std::string text, double x, double y);
    /// Pushes the pen colour and the font family. Errors as getWindowWidth.
    void saveGraphicsState(int id);
    /// Pops the last saved colour and family and applies them (style and
    /// size stay). Errors: "pop: Attempting to pop an empty stack", and
    /// those of getWindowWidth.
    void restoreGraphicsState(int id);

    // ---- Images ----

    /// Loads the image file name from the working directory, else from its
    /// folder "images" (an absolute name as it is), appends it to the picture list and returns its
    /// index. Errors: "Cannot find image named ", "Invalid image format for "
    /// or "Could not open image for " + name.
    int openImage(std::string name);
    /// The width of the picture at index. Errors: "Selection index out of range".
    int getImageWidth(int index);
    /// The height of the picture at index. Errors as getImageWidth.
    int getImageHeight(int index);
    /// Opens name as openImage does and draws it at its own size with its
    /// top-left corner at (x, y). Errors as openImage.
    void drawImage(int id, std::string name, double x, double y);
    /// Always fails: "Not yet implemented".
    void drawImage(int id, std::string name, double x, double y, double width, double height);
    /// Does nothing: pictures stay in the list.
    void closeImage(int index);
};

/// One saved pen state: the pen colour and the font family.
struct GState {
    int color = 0;
    std::string font;
};

/// Writes what the window shows as PNG to the file that the environment
/// variable GWINDOW_SNAPSHOT names (see recordPath in records.h), once per
/// process; nothing when it is unset or no window exists. A file that cannot
/// be written is reported through reportUnwritableRecord.
void writeGraphicsSnapshot();

/// Writes what the window shows to the file that GWINDOW_SNAPSHOT names, as
/// writeWindowPicture does, without counting as the snapshot at the end,
/// which writes the file again; a file that cannot be written is reported
/// here and not again at the end. Nothing when it is unset or no window
/// exists. For the console when Main has returned.
void writeSnapshotAtMainsEnd();

/// The window's painter is called no more, and what it drew last stays on
/// show (a frame still waiting is shown first, with the painter's drawing,
/// on the main thread when a window is on the screen: the call waits for
/// it). For the console when Main has returned, before the program's
/// exit-time handlers destroy what the painter may draw from. Nothing
/// without a window.
void endPainterCalls();

/// Writes what the window shows now (the buffer with the painter's drawing
/// over it) as PNG to path, as the snapshot at the end does; on the main
/// thread when a window is on the screen (the call waits for it), else on
/// the calling thread. A file that cannot be written, or no window, is
/// reported as an unwritable record (records.h).
void writeWindowPicture(const std::string& path);

/// True when the calling thread holds the drawing lock. Safe in a signal
/// handler.
bool drawingLockHeldByThisThread();

/// True when (x, y) lies in the window's content, and always before the
/// window exists.
bool contentContains(int x, int y);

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
