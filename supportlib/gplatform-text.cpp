/*
 * gplatform-text.cpp - the graphics window's pen on Qt 6: its colour, its
 * font and the saved states, font strings, text metrics and text.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | 16-bit colour channels   | 257 x c, which the buffer stores as the 8-bit value c    |
 * | font families, numbers   | gfontdb: a fixed table of families on font files of      |
 * |                          | scripts/setup, else a machine family of exactly the name |
 * | fonts, text metrics      | QRawFont, unhinted; a point is a pixel; whole-pixel      |
 * |                          | ascent, descent (rounded up) and leading                 |
 * | text bytes, drawing      | UTF-8 (U+FFFD for invalid bytes), glyph runs in the pen  |
 * |                          | colour blended over the pixels beneath (source-or)       |
 *
 * Font numbers and fonts come from gfontdb (see private/gfontdbpriv.h): its
 * table resolves the families named here to font files of scripts/setup,
 * and any other name to a machine family of exactly that name. A point is a
 * pixel, whatever the screen's resolution; metrics are whole pixels. Text is
 * UTF-8 (invalid sequences become U+FFFD), drawn in the pen colour over the
 * pixels beneath, antialiased, with no background box.
 *
 * Shared state: the program's pen (programPen()), under osLock (the drawing
 * lock): read and changed by the user program's thread, copied by the flush
 * (main thread) when the painter's paint begins. The paint's own pen
 * (paintPen) is confined to the thread that runs the paint; the painter
 * never changes the program's pen.
 */
#include <QGlyphRun>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cctype>
#include <string>

#include "error.h"
#include "gwindow.h"
#include "private/gdrawingscopepriv.h"
#include "private/gfontdbpriv.h"
#include "private/gpixelrulespriv.h"
#include "private/gplatform.h"
#include "stack.h"
#include "strlib.h"

using gplatform::DrawingLock;
using gplatform::DrawingScope;
using gplatform::initCheck;
using gplatform::osLock;

namespace gplatform {

// A pen: its colour, its font and its saved states.
struct Pen {
    int color = 0;
    std::string font;  // the family as accepted, never with a '-'
    int style = 0;     // bit 0 bold, bit 1 italic
    int size = 0;
    Stack<GState> saved;
};

}  // namespace gplatform

namespace {

using gplatform::Pen;

// The program's pen, under osLock. Made at first use, since a window made
// before main() starts, by an object at file scope, sets it before this
// file's own objects are made; never destroyed, since the painter also runs
// for the snapshot at exit.
Pen& programPen() SUPPORTLIB_REQUIRES(osLock) {
    static Pen* made = new Pen;
    return *made;
}

thread_local Pen* paintPen = nullptr;  // the paint's, while this thread runs one

// The pen of this thread's drawing: the paint's during a paint, else the
// program's. Call with osLock held.
Pen& pen() SUPPORTLIB_REQUIRES(osLock) { return paintPen != nullptr ? *paintPen : programPen(); }

// The family aliases of font strings, tried in this order.
const struct {
    const char* name;
    const char* family;
} kFamilyAliases[] = {
    {"System", "Arial"},           {"Serif", "Times New Roman"}, {"SansSerif", "Helvetica Neue"},
    {"Monospaced", "Courier New"}, {"Dialog", "Arial"},          {"DialogInput", "Arial"}};

const char* const kStyleNames[] = {"Plain", "Bold", "Italic", "BoldItalic"};

std::string aliasedFamily(const std::string& family) {
    for (const auto& alias : kFamilyAliases) {
        if (equalsIgnoreCase(family, alias.name)) return alias.family;
    }
    return family;
}

// The three fields of one font string: family, style, size.
struct FontFields {
    std::string family = "*", style = "*", size = "*";
};

FontFields splitFontString(const std::string& font) {
    FontFields fields;
    size_t first = font.find('-');
    fields.family = font.substr(0, first);
    if (first == std::string::npos) return fields;
    std::string rest = font.substr(first + 1);
    size_t second = rest.find('-');
    if (second != std::string::npos) {
        fields.style = rest.substr(0, second);
        fields.size = rest.substr(second + 1);
    } else if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest[0]))) {
        fields.style = "Plain";
        fields.size = rest;
    } else {
        fields.style = rest;
    }
    return fields;
}

void parseFont(const std::string& font, std::string& family, int& style, int& size) {
    FontFields fields = splitFontString(font);
    fields.family = aliasedFamily(fields.family);
    if (fields.family != "*") family = fields.family;
    if (fields.style != "*") {
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            if (equalsIgnoreCase(fields.style, kStyleNames[i])) found = i;
        }
        if (found < 0) error("Illegal style: " + fields.style);
        style = found;
    }
    if (fields.size != "*") size = stringToInteger(fields.size);
}

int getFontNumber(std::string name) {
    if (equalsIgnoreCase(name, "Default")) name = "Geneva";
    if (equalsIgnoreCase(name, "Chicago") || equalsIgnoreCase(name, "System")) return 0;
    int number = gfontdb::familyNumber(name);
    return number == 0 ? -1 : number;
}

// The current font, invalid at a size no font has. Call with osLock held.
QRawFont selectedFont() SUPPORTLIB_REQUIRES(osLock) {
    const Pen& current = pen();
    int number = getFontNumber(current.font);
    if (number == -1) error("Internal error: illegal font");
    return gfontdb::font(number, current.style, current.size);
}

QString utf8Text(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The metrics of the current font, under the drawing lock whatever the id.
gfontdb::Metrics fontMetrics(int id) {
    initCheck(id);
    DrawingScope scope(id, true);
    return gfontdb::metrics(selectedFont());
}

// One entry of a ';' list: the current font changed as it says, or nothing
// when its family is unknown. Call with osLock held.
bool acceptFontEntry(const std::string& entry) SUPPORTLIB_REQUIRES(osLock) {
    size_t start = entry.find_first_not_of(" \t\n\v\f\r");
    Pen& current = pen();
    std::string family = current.font;
    int style = current.style, size = current.size;
    parseFont(start == std::string::npos ? "" : entry.substr(start), family, style, size);
    if (getFontNumber(family) == -1) return false;
    current.font = family;
    current.style = style;
    current.size = size;
    return true;
}

// One field of the pen, after the entry check for id, under osLock.
int penField(int id, int Pen::*field) {
    initCheck(id);
    DrawingLock hold(osLock);
    return pen().*field;
}

void setPenField(int id, int Pen::*field, int value) {
    initCheck(id);
    DrawingLock hold(osLock);
    pen().*field = value;
}

}  // namespace

namespace gplatform {

QColor penQColor() {
    int color = pen().color;
    auto channel = [color](int shift) { return quint16((color >> shift & 0xFF) * 257); };
    return QColor::fromRgba64(channel(16), channel(8), channel(0));
}

QRgb penPixel() { return 0xFF000000u | QRgb(pen().color & 0xFFFFFF); }

void initGraphicsState() {
    DrawingLock hold(osLock);
    Pen& program = programPen();
    program.color = 0;
    program.font = "Default";
    program.style = 0;
    program.size = 10;
}

PaintPen::PaintPen() : own(new Pen), outer(paintPen) {
    const Pen& program = programPen();
    own->color = program.color;
    own->font = program.font;
    own->style = program.style;
    own->size = program.size;
    paintPen = own.get();
}

PaintPen::~PaintPen() { paintPen = outer; }

}  // namespace gplatform

void GPlatform::setColor(int id, int rgb) { setPenField(id, &Pen::color, rgb); }

int GPlatform::getColor(int id) { return penField(id, &Pen::color); }

double getCurrentX() {
    initCheck(1);
    return gplatform::kPenX;
}

double getCurrentY() {
    initCheck(1);
    return gplatform::kPenY;
}

void GPlatform::setFont(int id, std::string font) {
    initCheck(id);
    DrawingLock hold(osLock);
    if (font.find('-') == std::string::npos) {
        if (getFontNumber(font) != -1) pen().font = font;
        return;
    }
    std::string list = font + ";";
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(';', start);
        if (acceptFontEntry(list.substr(start, end - start))) return;
        start = end + 1;
    }
    error("Unknown font " + list);
}

std::string GPlatform::getFont(int id) {
    initCheck(id);
    DrawingLock hold(osLock);
    const Pen& current = pen();
    std::string style;
    if (current.style & 1) style += "Bold";
    if (current.style & 2) style += "Italic";
    if (!style.empty()) style = "-" + style;
    // A size below 0 reads as 0, which draws the same (nothing) and parses.
    return current.font + style + "-" + integerToString(std::max(current.size, 0));
}

double GPlatform::getFontAscent(int id) { return fontMetrics(id).ascent; }

double GPlatform::getFontDescent(int id) { return fontMetrics(id).descent; }

double GPlatform::getFontHeight(int id) {
    gfontdb::Metrics metrics = fontMetrics(id);
    return metrics.ascent + metrics.descent + metrics.leading;
}

double GPlatform::getStringWidth(int id, std::string text) {
    initCheck(1);
    DrawingScope scope(id);
    return gfontdb::textWidth(selectedFont(), utf8Text(text));
}

void GPlatform::drawString(int id, std::string text, double x, double y) {
    DrawingScope scope(id);
    QPoint origin(gpixelrules::Round(x), gpixelrules::Round(y));
    QRawFont font = selectedFont();
    QPainter* p = scope.surface();
    if (p == nullptr || !font.isValid() || text.empty()) return;
    p->setPen(gplatform::penQColor());
    gplatform::BlendingOver blend(*p);
    p->drawGlyphRun(QPointF(0, 0), gfontdb::layOut(font, utf8Text(text), origin));
}

void GPlatform::saveGraphicsState(int id) {
    initCheck(id);
    DrawingLock hold(osLock);
    Pen& current = pen();
    GState state;
    state.color = current.color;
    state.font = current.font;
    current.saved.push(state);
}

void GPlatform::restoreGraphicsState(int id) {
    initCheck(id);
    DrawingLock hold(osLock);
    GState state = pen().saved.pop();
    setColor(id, state.color);
    setFont(id, state.font);
}

int getStyle() { return penField(1, &Pen::style); }

void setStyle(int style) { setPenField(1, &Pen::style, style); }

int getPointSize() { return penField(1, &Pen::size); }

void setPointSize(int size) { setPenField(1, &Pen::size, size); }

double textStringWidth(int id, std::string text) { return GPlatform().getStringWidth(id, text); }
