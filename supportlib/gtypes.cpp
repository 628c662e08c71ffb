/*
 * Turns three immutable geometry values into comparable, hashable and printable ones. A small
 * overload set flattens a value into an array of doubles, and shared templates compare, order,
 * hash or print that array, so the public operators only select a template and its arguments. The
 * order of the array is therefore the sort order and the text order at once. Nothing is cached or
 * shared: each call rebuilds its arrays from the getters.
 */
#include "gtypes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include "strlib.h"

namespace {

// The fields of each type in declaration order: every comparison, hash and
// text form below works on these arrays, so the three types share one rule.
std::array<double, 2> fields(const GPoint& pt) { return {pt.getX(), pt.getY()}; }

std::array<double, 2> fields(const GDimension& dim) { return {dim.getWidth(), dim.getHeight()}; }

// Position comes before size, so sorting goes by place first. The overloads must stay above the
// templates, whose unqualified call finds only those already declared.
std::array<double, 4> fields(const GRectangle& r) {
    return {r.getX(), r.getY(), r.getWidth(), r.getHeight()};
}

template <typename T>
bool equalFields(const T& a, const T& b) {
    auto fa = fields(a);
    auto fb = fields(b);
    for (std::size_t i = 0; i < fa.size(); ++i) {
        // Negating == rather than using a tolerance keeps equality exact, while 0.0 and -0.0 still
        // match.
        if (!(fa[i] == fb[i])) return false;
    }
    return true;
}

// Lexicographic comparison: the first field pair that is strictly ordered
// decides (lessWins is the result when a's field is the smaller one); pairs
// that are equal or hold a NaN pass on to the next field; the last pair is
// compared with the operator itself.
template <typename T, typename LastCompare>
bool ordered(const T& a, const T& b, bool lessWins, LastCompare lastCompare) {
    auto fa = fields(a);
    auto fb = fields(b);
    std::size_t last = fa.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        if (fa[i] < fb[i]) return lessWins;
        if (fa[i] > fb[i]) return !lessWins;
    }
    // Reached only when no earlier pair decided. For (1, 5) <= (1, 5) the x pair ties and 5 <= 5
    // gives true, where < would give false.
    return lastCompare(fa[last], fb[last]);
}

template <typename T>
int hashFields(const T& value) {
    std::uint32_t hash = 0;
    for (double field : fields(value)) {
        std::uint64_t bits;
        // Copying the bytes reads the bit pattern without breaking the aliasing rules that a
        // pointer cast would.
        std::memcpy(&bits, &field, sizeof bits);
        hash ^= std::uint32_t(bits) ^ std::uint32_t(bits >> 32);
    }
    // Bit 31 receives the doubles' sign bits. Dropping it gives 0.0 and -0.0, which compare equal,
    // the same hash, and keeps the int non-negative.
    return int(hash & 0x7FFFFFFF);
}

template <typename T>
std::string fieldText(const T& value) {
    std::string text = "(";
    for (double field : fields(value)) {
        // A length above 1 means a field already follows the opening parenthesis, so the first one
        // gets no comma.
        if (text.size() > 1) text += ", ";
        text += realToString(field);
    }
    return text + ")";
}

}  // namespace

GPoint::GPoint() : GPoint(0, 0) {}

GPoint::GPoint(double x, double y) : x(x), y(y) {}

double GPoint::getX() const { return x; }

double GPoint::getY() const { return y; }

std::string GPoint::toString() const { return fieldText(*this); }

GDimension::GDimension() : GDimension(0, 0) {}

GDimension::GDimension(double width, double height) : width(width), height(height) {}

double GDimension::getWidth() const { return width; }

double GDimension::getHeight() const { return height; }

std::string GDimension::toString() const { return fieldText(*this); }

GRectangle::GRectangle() : GRectangle(0, 0, 0, 0) {}

GRectangle::GRectangle(double x, double y, double width, double height)
    : x(x), y(y), width(width), height(height) {}

double GRectangle::getX() const { return x; }

double GRectangle::getY() const { return y; }

double GRectangle::getWidth() const { return width; }

double GRectangle::getHeight() const { return height; }

bool GRectangle::isEmpty() const { return width <= 0 || height <= 0; }

bool GRectangle::contains(double x, double y) const {
    // With (10, 20, 30, 40), x = 39.5 is inside but x = 40 fails 40 < 40, so rectangles sharing an
    // edge don't both claim it. The parameters hide the fields, hence this->.
    return x >= this->x && y >= this->y && x < this->x + width && y < this->y + height;
}

bool GRectangle::contains(GPoint pt) const { return contains(pt.getX(), pt.getY()); }

std::string GRectangle::toString() const { return fieldText(*this); }

bool operator==(const GPoint& a, const GPoint& b) { return equalFields(a, b); }
bool operator!=(const GPoint& a, const GPoint& b) { return !(a == b); }
bool operator<(const GPoint& a, const GPoint& b) { return ordered(a, b, true, std::less<>()); }
bool operator<=(const GPoint& a, const GPoint& b) {
    return ordered(a, b, true, std::less_equal<>());
}
bool operator>(const GPoint& a, const GPoint& b) { return ordered(a, b, false, std::greater<>()); }
bool operator>=(const GPoint& a, const GPoint& b) {
    return ordered(a, b, false, std::greater_equal<>());
}
// XOR ignores order, so (1, 2) and (2, 1) collide; equality has to tell them apart.
int hashCode(const GPoint& pt) { return hashFields(pt); }

bool operator==(const GDimension& a, const GDimension& b) { return equalFields(a, b); }
bool operator!=(const GDimension& a, const GDimension& b) { return !(a == b); }
bool operator<(const GDimension& a, const GDimension& b) {
    return ordered(a, b, true, std::less<>());
}
bool operator<=(const GDimension& a, const GDimension& b) {
    return ordered(a, b, true, std::less_equal<>());
}
bool operator>(const GDimension& a, const GDimension& b) {
    return ordered(a, b, false, std::greater<>());
}
bool operator>=(const GDimension& a, const GDimension& b) {
    return ordered(a, b, false, std::greater_equal<>());
}
int hashCode(const GDimension& dim) { return hashFields(dim); }

bool operator==(const GRectangle& a, const GRectangle& b) { return equalFields(a, b); }
bool operator!=(const GRectangle& a, const GRectangle& b) { return !(a == b); }
// (0, 0, 5, 9) sorts before (0, 0, 6, 1): x and y tie, then width 5 < 6 decides and height is not
// consulted.
bool operator<(const GRectangle& a, const GRectangle& b) {
    return ordered(a, b, true, std::less<>());
}
bool operator<=(const GRectangle& a, const GRectangle& b) {
    return ordered(a, b, true, std::less_equal<>());
}
bool operator>(const GRectangle& a, const GRectangle& b) {
    return ordered(a, b, false, std::greater<>());
}
bool operator>=(const GRectangle& a, const GRectangle& b) {
    return ordered(a, b, false, std::greater_equal<>());
}
// Equal fields cancel in pairs, so a rectangle such as (10, 10, 80, 80) hashes to 0.
int hashCode(const GRectangle& r) { return hashFields(r); }
