/*
 * Forwards each window operation to one platform object, passing windowId to say which window is
 * meant, so a GWindow is a light handle and holds no picture. Overloads that take points or
 * rectangles unpack them and end in the coordinate form. Colours cross to the platform as packed
 * RGB: names and "#" forms are converted on the way in, and numbers become "#RRGGBB" on the way
 * out. A handle made with a size becomes currentWindow, which the free repaint() and
 * exitGraphics() act on, until a newer one replaces it or it is destroyed. Painters instead get a
 * temporary handle with id -1.
 */
#include "gwindow.h"

#include <cctype>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>

#include "error.h"
#include "gmath.h"
#include "private/geventspriv.h"
#include "private/gplatform.h"
#include "private/hostpriv.h"

namespace {

GPlatform gp;

const int kDefaultWidth = 500;
const int kDefaultHeight = 300;

}  // namespace

GPainter::GPainter(void (*fn)(GWindow&)) : paintFunction(fn) {}

// Calls the pointer unchecked; setPainter keeps nullptr from getting this far.
void GPainter::repaint(GWindow& gw) { paintFunction(gw); }

GWindow::GWindow() : GWindow(kDefaultWidth, kDefaultHeight, true) {}

GWindow::GWindow(bool visible) : GWindow(kDefaultWidth, kDefaultHeight, visible) {}

GWindow::GWindow(double width, double height) : GWindow(width, height, true) {}

// The other public constructors delegate here, so this is the one place where a window is
// requested and currentWindow is set. The handle built last wins.
GWindow::GWindow(double width, double height, bool visible)
    : windowId(gp.createGWindow(width, height)) {
    currentWindow = this;
    setVisible(visible);
}

// Creates no window and leaves currentWindow alone, so a painter's temporary handle cannot
// displace the program's own. Overload resolution matters here: an int argument selects this
// constructor, so GWindow(500) is a handle with id 500, not a window 500 wide.
GWindow::GWindow(int id) : windowId(id), colorName("BLACK") {}

GWindow::~GWindow() {
    close();
    GWindow* self = this;
    // Clears currentWindow only if it still points to this handle. With a made first and b second,
    // destroying a leaves b current. A failed exchange writes the pointer it found into its first
    // argument, which is why a local copy of this is passed.
    currentWindow.compare_exchange_strong(self, nullptr);
}

// The destructor calls this again after an explicit close(), and closeGWindow then receives 0.
// currentWindow is not changed here, only in the destructor.
void GWindow::close() {
    gp.closeGWindow(windowId);
    windowId = 0;
}

void GWindow::setVisible(bool flag) { gp.setVisible(windowId, flag); }

bool GWindow::isVisible() const { return gp.isVisible(windowId); }

void GWindow::repaint() { gp.repaint(windowId); }

void GWindow::clear() { gp.clear(windowId); }

double GWindow::getWidth() const { return gp.getWindowWidth(windowId); }

double GWindow::getHeight() const { return gp.getWindowHeight(windowId); }

void GWindow::setWindowTitle(std::string title) { gp.setWindowTitle(windowId, title); }

std::string GWindow::getWindowTitle() const { return gp.getWindowTitle(windowId); }

void GWindow::drawLine(double x0, double y0, double x1, double y1) {
    gp.drawLine(windowId, x0, y0, x1, y1);
}

void GWindow::drawLine(const GPoint& p0, const GPoint& p1) {
    drawLine(p0.getX(), p0.getY(), p1.getX(), p1.getY());
}

GPoint GWindow::drawPolarLine(double x0, double y0, double r, double theta) {
    double x1 = cosDegrees(theta) * r + x0;
    // Subtracted because y grows downward while theta turns counter-clockwise: from (250, 150)
    // with r 100 and theta 90 the line ends at (250, 50). The end point is returned unrounded, so
    // chained lines do not add up rounding errors.
    double y1 = y0 - sinDegrees(theta) * r;
    gp.drawLine(windowId, x0, y0, x1, y1);
    return GPoint(x1, y1);
}

GPoint GWindow::drawPolarLine(const GPoint& p0, double r, double theta) {
    return drawPolarLine(p0.getX(), p0.getY(), r, theta);
}

void GWindow::drawRect(double x, double y, double width, double height) {
    gp.drawRect(windowId, x, y, width, height);
}

void GWindow::drawRect(const GRectangle& r) {
    drawRect(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void GWindow::fillRect(double x, double y, double width, double height) {
    gp.fillRect(windowId, x, y, width, height);
}

void GWindow::fillRect(const GRectangle& r) {
    fillRect(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void GWindow::drawOval(double x, double y, double width, double height) {
    gp.drawOval(windowId, x, y, width, height);
}

void GWindow::drawOval(const GRectangle& r) {
    drawOval(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void GWindow::fillOval(double x, double y, double width, double height) {
    gp.fillOval(windowId, x, y, width, height);
}

void GWindow::fillOval(const GRectangle& r) {
    fillOval(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void GWindow::drawArc(double x, double y, double width, double height, double start, double sweep) {
    gp.drawArc(windowId, x, y, width, height, start, sweep);
}

void GWindow::drawArc(const GRectangle& r, double start, double sweep) {
    drawArc(r.getX(), r.getY(), r.getWidth(), r.getHeight(), start, sweep);
}

void GWindow::fillArc(double x, double y, double width, double height, double start, double sweep) {
    gp.fillArc(windowId, x, y, width, height, start, sweep);
}

void GWindow::fillArc(const GRectangle& r, double start, double sweep) {
    fillArc(r.getX(), r.getY(), r.getWidth(), r.getHeight(), start, sweep);
}

void GWindow::drawPolygon(const Vector<GPoint>& polygon, double dx, double dy) {
    gp.drawPolygon(windowId, polygon, dx, dy);
}

void GWindow::drawPolygon(const Vector<GPoint>& polygon, const GPoint& offset) {
    drawPolygon(polygon, offset.getX(), offset.getY());
}

void GWindow::drawPolygon(const Vector<GPoint>& polygon) { drawPolygon(polygon, 0, 0); }

void GWindow::fillPolygon(const Vector<GPoint>& polygon, double dx, double dy) {
    gp.fillPolygon(windowId, polygon, dx, dy);
}

void GWindow::fillPolygon(const Vector<GPoint>& polygon, const GPoint& offset) {
    fillPolygon(polygon, offset.getX(), offset.getY());
}

void GWindow::fillPolygon(const Vector<GPoint>& polygon) { fillPolygon(polygon, 0, 0); }

// The conversion runs before the platform is called, so a colour that is refused leaves the pen as
// it was.
void GWindow::setColor(std::string color) { gp.setColor(windowId, convertColorToRGB(color)); }

// Gives the number form whatever form was set: after setColor("BLUE") the result is "#0000FF".
std::string GWindow::getColor() const { return convertRGBToColor(gp.getColor(windowId)); }

void GWindow::setPainter(void (*fn)(GWindow&)) {
    if (fn == nullptr) {
        gp.setPainter(nullptr);
        return;
    }
    // The flush's call of the painter: a window of id -1, whose drawing
    // lands on what the flush shows.
    std::shared_ptr<GPainter> painter = std::make_shared<GPainter>(fn);
    // The lambda holds the shared_ptr by value, so the painter outlives this call and is released
    // with the last copy of the stored function. Copies of the lambda share one GPainter.
    gp.setPainter([painter] {
        GWindow window(-1);
        painter->repaint(window);
    });
}

// Fonts, text and images.

void GWindow::setFont(std::string font) { gp.setFont(windowId, font); }

std::string GWindow::getFont() const { return gp.getFont(windowId); }

double GWindow::getFontAscent() const { return gp.getFontAscent(windowId); }

double GWindow::getFontDescent() const { return gp.getFontDescent(windowId); }

double GWindow::getFontHeight() const { return gp.getFontHeight(windowId); }

double GWindow::getStringWidth(std::string str) const { return gp.getStringWidth(windowId, str); }

void GWindow::drawString(std::string str, double x, double y) {
    gp.drawString(windowId, str, x, y);
}

void GWindow::drawString(std::string str, const GPoint& pt) {
    drawString(str, pt.getX(), pt.getY());
}

void GWindow::saveGraphicsState() { gp.saveGraphicsState(windowId); }

void GWindow::restoreGraphicsState() { gp.restoreGraphicsState(windowId); }

void GWindow::drawImage(std::string name, double x, double y) {
    gp.drawImage(windowId, name, x, y);
}

void GWindow::drawImage(std::string name, const GPoint& pt) {
    drawImage(name, pt.getX(), pt.getY());
}

void GWindow::drawImage(std::string name, double x, double y, double width, double height) {
    gp.drawImage(windowId, name, x, y, width, height);
}

void GWindow::drawImage(std::string name, const GRectangle& r) {
    drawImage(name, r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

// Measures the image by opening it, since the size queries need the index that openImage returns.
// A 64 by 48 image gives (0, 0, 64, 48).
GRectangle GWindow::getImageBounds(std::string name) {
    int index = gp.openImage(name);
    double height = gp.getImageHeight(index);
    double width = gp.getImageWidth(index);
    return GRectangle(0, 0, width, height);
}

void repaint() {
    // Read once into a local, so that the null test and the call use the same pointer even if
    // another thread changes currentWindow in between.
    GWindow* window = currentWindow;
    if (window != nullptr) window->repaint();
}

void pause(double milliseconds) { gp.pause(milliseconds); }

void exitGraphics() {
    // Must come first, because endProgram() does not return.
    repaint();
    host().endProgram();
}

// Colour names and their conversion.

namespace {

struct NamedColor {
    const char* key;  // lower case, no white space or '_'
    int rgb;
};

// The colour names: a constant table, read by the user program's thread and
// by a painter on the main thread.
constexpr NamedColor kColorTable[] = {
    {"black", 0x000000}, {"darkgray", 0x595959}, {"gray", 0x999999},    {"lightgray", 0xBFBFBF},
    {"white", 0xFFFFFF}, {"red", 0xFF0000},      {"yellow", 0xFFFF00},  {"green", 0x00FF00},
    {"cyan", 0x00FFFF},  {"blue", 0x0000FF},     {"magenta", 0xFF00FF}, {"orange", 0xFFC800},
    {"pink", 0xFFAFAF}};

// A fixed set instead of isspace, so the result does not depend on the locale and negative char
// values need no cast.
bool isColorNameSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Whether name reads as key once white space and '_' are dropped and A to Z
// lower-cased; compared in place, with no string built.
bool namesColor(const std::string& name, const char* key) {
    for (char ch : name) {
        if (isColorNameSpace(ch) || ch == '_') continue;
        char lower = (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
        // "Light Gray" matches "lightgray" letter by letter. A surplus letter, as in "reds", meets
        // the key's terminator and fails here.
        if (*key != lower) return false;
        ++key;
    }
    // Rejects a name that is only the start of a key: "light" stops with 'g' still to come.
    return *key == '\0';
}

// "#" forms: an int in hexadecimal by the stream's rules, then nothing but
// white space before the end marker. Read in the "C" locale, so that no
// global locale's digit grouping is accepted.
int hexColorValue(const std::string& colorName) {
    // "#FF8000" becomes "FF8000@": the number stops at the marker, giving 0xFF8000, and end takes
    // '@'. "#12G" leaves 'G' in end, while "#" alone has no digits and makes the read fail.
    std::istringstream is(colorName.substr(1) + "@");
    is.imbue(std::locale::classic());
    int rgb;
    char end;
    is >> std::hex >> rgb >> end;
    // The fail state is tested first, since end may hold no value after a failed read. A number
    // too large for int also sets it.
    if (is.fail() || end != '@') error("setColor: Illegal color - " + colorName);
    return rgb;
}

}  // namespace

namespace {

int namedColorValue(const std::string& colorName) {
    for (const NamedColor& color : kColorTable) {
        if (namesColor(colorName, color.key)) return color.rgb;
    }
    // Relies on error() not returning, as no value follows it.
    error("setColor: Undefined color - " + colorName);
}

}  // namespace

// The last name converted is remembered, on each thread, since a program
// mostly sets the same few colours again and again. In plain bytes, so that
// nothing is destroyed when the thread ends: at exit the snapshot's painter
// converts names on the main thread after its thread-local objects are
// gone. Longer names are not remembered.
struct LastColor {
    static constexpr std::size_t kLongest = 31;
    char name[kLongest + 1];
    std::size_t length;  // 0: none
    int value;
};
thread_local LastColor lastColor = {};

int convertColorToRGB(std::string colorName) {
    // Has to precede the lookup below: an empty name would match a fresh record, whose length is
    // 0, and yield its value 0, which is black.
    if (colorName.empty()) return -1;
    LastColor& last = lastColor;
    if (colorName.size() == last.length && colorName.compare(0, last.length, last.name) == 0) {
        return last.value;
    }
    int rgb = colorName[0] == '#' ? hexColorValue(colorName) : namedColorValue(colorName);
    // Reached only after a successful conversion, so a refused name is never remembered and
    // reports its error each time.
    if (colorName.size() <= LastColor::kLongest) {
        colorName.copy(last.name, colorName.size());
        last.length = colorName.size();
        last.value = rgb;
    }
    return rgb;
}

std::string convertRGBToColor(int rgb) {
    // Mirrors convertColorToRGB, which gives -1 for "". Without this test the masks below would
    // turn -1 into "#FFFFFF", the same as white.
    if (rgb == -1) return "";
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << "#" << std::hex << std::uppercase << std::setfill('0');
    // setw holds for one output only, so it is repeated, while the fill, base and upper case
    // persist. 0xFFC800 splits into FF, C8 and 00 and gives "#FFC800"; without the padding the
    // last part would be a single 0.
    os << std::setw(2) << (rgb >> 16 & 0xFF);
    os << std::setw(2) << (rgb >> 8 & 0xFF);
    os << std::setw(2) << (rgb & 0xFF);
    return os.str();
}
