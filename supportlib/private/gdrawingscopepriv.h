/*
 * gdrawingscopepriv.h - what the graphics platform's sources share: the drawing
 * lock, the scope of one drawing step and the surface it draws on, the
 * entry check, and the pen colour in the surface's form. Uses Qt; for the
 * platform sources (gplatform-*.cpp) only.
 *
 *     void GPlatform::drawLine(int id, ...) {
 *         DrawingScope scope(id);          // osLock held, the surface chosen
 *         QPainter* p = scope.surface();   // null before the first window
 *         if (p != nullptr) p->drawLine(from, to);
 *     }
 *
 * | Shared piece          | Here                                                  |
 * |-----------------------|-------------------------------------------------------|
 * | osLock                | a re-entrant timed mutex: the buffer, the painter and |
 * |                       | the program's pen                                     |
 * | the current surface   | per thread: the buffer, or what the window shows on   |
 * |                       | the thread that runs the painter                      |
 * | the entry check       | initCheck, before every step that touches a window    |
 * | the pen in Qt's form  | penQColor, read under osLock                          |
 *
 * Surfaces: a step draws into the buffer (what the program draws), except
 * on the thread that runs the painter during the flush: there every step,
 * whatever its id, draws on what the window shows in that flush, and so
 * does clear, so that nothing a painter calls reaches the program's
 * picture.
 */
#ifndef SUPPORTLIB_PRIVATE_GDRAWINGSCOPEPRIV_H
#define SUPPORTLIB_PRIVATE_GDRAWINGSCOPEPRIV_H

#include <QColor>
#include <QPainter>
#include <memory>

#include "private/lockorderpriv.h"
#include "private/threadsafetypriv.h"

namespace gplatform {

/// The drawing lock: guards the buffer, the painter and the program's pen
/// (colour, font, saved states). Re-entrant, because the painter draws
/// while the flush holds it. Taken by the user program's thread for each
/// drawing step and by the main thread for a flush that runs the painter;
/// see docs/conventions.md for the order of the locks: it comes before all
/// the others.
extern RecursiveTimedMutex osLock SUPPORTLIB_ACQUIRED_BEFORE(gintervaltimer::timerControlLock);

/// Holds osLock for one step that reads or changes the pen.
using DrawingLock = RecursiveLock;

/// The entry check: "initGraphics has not been called" before the first
/// window, "Graphics window has been closed" for id 0; once the application
/// is terminating it ends the process with status 0.
void initCheck(int id);

/// One drawing step: for ids 0 and above (and always when asked) the scope
/// holds osLock; negative ids come from the painter, whose flush holds it
/// already. The lock is left also when an error leaves the scope.
class SUPPORTLIB_SCOPED_CAPABILITY DrawingScope {
public:
    explicit DrawingScope(int id, bool always = false) SUPPORTLIB_ACQUIRE(osLock);
    ~DrawingScope() SUPPORTLIB_RELEASE();
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

    /// The surface to draw on, null when there is none. On the buffer, it
    /// first gives the buffer the pixels of the frame last handed over.
    QPainter* surface() const SUPPORTLIB_REQUIRES(osLock);

private:
    bool locked;
};

/// The pen colour, through the surface's 16-bit form, 257 x c. Call with
/// osLock held.
QColor penQColor() SUPPORTLIB_REQUIRES(osLock);

/// The pen colour as one opaque pixel of the surface, penQColor().rgb()
/// without the colour's round trip through 16 bits a channel. Call with
/// osLock held.
QRgb penPixel() SUPPORTLIB_REQUIRES(osLock);

/// The pen's current point, (0, 0): nothing moves it.
constexpr int kPenX = 0;
constexpr int kPenY = 0;

/// Drawing that blends over the pixels beneath (glyph edges, pictures with
/// alpha) instead of replacing them as the shapes do, for the life of the
/// object.
class BlendingOver {
public:
    explicit BlendingOver(QPainter& p) : p(p), mode(p.compositionMode()) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ~BlendingOver() { p.setCompositionMode(mode); }
    BlendingOver(const BlendingOver&) = delete;
    BlendingOver& operator=(const BlendingOver&) = delete;

private:
    QPainter& p;
    QPainter::CompositionMode mode;
};

/// Resets the program's pen to black and its font to "Default-10"
/// (gplatform-text.cpp).
void initGraphicsState();

struct Pen;

/// The painter's own pen for one paint: for the object's life, this
/// thread's pen operations (colour, font, saved states) use a pen that
/// starts with the program's colour and font and no saved states, and the
/// program's pen stays as it is. Make it with osLock held, on the thread
/// that runs the paint.
class PaintPen {
public:
    PaintPen() SUPPORTLIB_REQUIRES(osLock);
    ~PaintPen() SUPPORTLIB_REQUIRES(osLock);
    PaintPen(const PaintPen&) = delete;
    PaintPen& operator=(const PaintPen&) = delete;

private:
    std::unique_ptr<Pen> own;
    Pen* outer;
};

}  // namespace gplatform

#endif
