/*
 * gfontdbpriv.h - the graphics window's font database: family numbers for
 * family names, and the fonts that text is measured and drawn with.
 *
 * A fixed table maps the families that programs commonly ask for onto font
 * files that scripts/setup installs, so that the same program draws the
 * same pixels on every machine whatever other fonts it has:
 *
 *     Geneva, the system font (number 0), DejaVu Sans   -> DejaVu Sans
 *     Times New Roman, Liberation Serif                 -> Liberation Serif
 *     Helvetica Neue, Arial, Liberation Sans            -> Liberation Sans
 *     Courier New, Liberation Mono                      -> Liberation Mono
 *
 * Any other family is known only when the machine has a family of exactly
 * that name. Sizes are in pixels. Uses Qt; for the platform sources only.
 *
 *     int family = gfontdb::familyNumber("Courier New");   // 4
 *     QRawFont font = gfontdb::font(family, 1, 12);       // bold, 12 pixels
 *     int width = gfontdb::textWidth(font, QStringLiteral("Score"));
 */
#ifndef SUPPORTLIB_PRIVATE_GFONTDBPRIV_H
#define SUPPORTLIB_PRIVATE_GFONTDBPRIV_H

#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <string>

namespace gfontdb {

/// The largest pixel size a font is made in; larger (and below 1) give none.
constexpr int kMaxPixelSize = 4000;

/// The number of the family called name, compared without regard to case: a
/// family of the table above, or a family of exactly that name on the
/// machine. Numbers stay the same for the life of the process. 0 when there
/// is no such family (0 also numbers the system font in font()).
int familyNumber(const std::string& name);

/// The font of family number (0: the system font) in the style bits (1 bold,
/// 2 italic; others ignored) and pixelSize. Invalid (isValid() false) when
/// the family is unknown, its font file is missing or pixelSize is outside
/// 1 to kMaxPixelSize. Fonts are cached per thread.
QRawFont font(int family, int style, int pixelSize);

/// Whole-pixel metrics of a font: ascent and descent rounded up, leading
/// rounded. All 0 for an invalid font.
struct Metrics {
    int ascent = 0;
    int descent = 0;
    int leading = 0;
};
Metrics metrics(const QRawFont& font);

/// The advance width of text in font, rounded to whole pixels; 0 for an
/// invalid font.
int textWidth(const QRawFont& font, const QString& text);

/// The glyphs of text in font, placed along the baseline from origin.
QGlyphRun layOut(const QRawFont& font, const QString& text, QPointF origin);

}  // namespace gfontdb

#endif
