// The graphics window's font database (see private/gfontdbpriv.h).
//
// Table families are drawn from fixed font files, loaded from their bytes,
// so that fontconfig's choice among similar fonts never matters. Other
// families go through Qt's font database, which on Linux is fontconfig;
// a family counts only when the font that Qt picks for it has that very
// family name, so that Qt's and fontconfig's silent substitutes (and Qt's
// generic "Serif", "Sans Serif" and "Monospace") do not. Hinting is off:
// glyph shapes and advances are the font's own at every size.
#include "private/gfontdbpriv.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QList>
#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "private/strlibpriv.h"
#include "private/lockorderpriv.h"
#include "private/threadsafetypriv.h"

namespace gfontdb {
namespace {

// One family of the table: its font files for plain, bold, italic and
// bold italic, indexed by the style bits.
struct Face {
    const char* files[4];
};

#define DEJAVU "/usr/share/fonts/truetype/dejavu/"
#define LIBERATION "/usr/share/fonts/truetype/liberation2/"

const Face kFaces[] = {
    {{DEJAVU "DejaVuSans.ttf", DEJAVU "DejaVuSans-Bold.ttf", DEJAVU "DejaVuSans-Oblique.ttf",
      DEJAVU "DejaVuSans-BoldOblique.ttf"}},
    {{LIBERATION "LiberationSerif-Regular.ttf", LIBERATION "LiberationSerif-Bold.ttf",
      LIBERATION "LiberationSerif-Italic.ttf", LIBERATION "LiberationSerif-BoldItalic.ttf"}},
    {{LIBERATION "LiberationSans-Regular.ttf", LIBERATION "LiberationSans-Bold.ttf",
      LIBERATION "LiberationSans-Italic.ttf", LIBERATION "LiberationSans-BoldItalic.ttf"}},
    {{LIBERATION "LiberationMono-Regular.ttf", LIBERATION "LiberationMono-Bold.ttf",
      LIBERATION "LiberationMono-Italic.ttf", LIBERATION "LiberationMono-BoldItalic.ttf"}},
};
constexpr int kFaceCount = sizeof kFaces / sizeof kFaces[0];

#undef DEJAVU
#undef LIBERATION

// Family names of the table and the face each is drawn with. Face i has the
// family number i + 1; the system font, number 0, is face 0.
struct TableFamily {
    const char* name;
    int face;
};
const TableFamily kTableFamilies[] = {
    {"Geneva", 0},           {"DejaVu Sans", 0},    {"Times New Roman", 1},
    {"Liberation Serif", 1}, {"Helvetica Neue", 2}, {"Arial", 2},
    {"Liberation Sans", 2},  {"Courier New", 3},    {"Liberation Mono", 3},
};

// Families found on the machine are numbered from here, in the order in
// which they were first asked for.
constexpr int kFirstInstalledNumber = 100;

// A thread's fonts are not used beyond a few dozen at once; the cache is
// emptied when it holds more.
constexpr std::size_t kMaxCachedFonts = 64;

char asciiLowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLowerCase(std::string text) {
    for (char& c : text) c = asciiLowerCase(c);
    return text;
}

// In plain bytes, as every cache here made at first use is, unless it is
// never destroyed: at exit the snapshot's painter may still set fonts after
// the objects made since the window opened are gone.
bool faceIsInstalled(int face) {
    static const auto installed = [] {
        std::array<bool, std::size(kFaces)> result{};
        for (std::size_t i = 0; i < result.size(); i++) {
            result[i] = QFile::exists(QString::fromUtf8(kFaces[i].files[0]));
        }
        return result;
    }();
    return installed[face];
}

int tableFamilyNumber(const std::string& name) {
    for (const TableFamily& family : kTableFamilies) {
        if (strlib_private::equalsIgnoringAsciiCase(name, family.name)) {
            return faceIsInstalled(family.face) ? family.face + 1 : 0;
        }
    }
    return -1;
}

QFont installedFamilyFont(const QString& family, int style, int pixelSize) {
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(pixelSize);
    font.setBold((style & 1) != 0);
    font.setItalic((style & 2) != 0);
    return font;
}

// A family name of the font database without the " [foundry]" that the
// database appends when foundries share the name ("Nimbus Roman [urw]").
QString withoutFoundry(const QString& family) {
    int open = family.lastIndexOf(QStringLiteral(" ["));
    return open > 0 && family.endsWith(QLatin1Char(']')) ? family.left(open) : family;
}

// Whether the font database draws family with a font of that family, not
// with a substitute.
bool drawsItself(const QString& family) {
    QRawFont chosen = QRawFont::fromFont(installedFamilyFont(family, 0, 12));
    return chosen.isValid() && chosen.familyName().compare(family, Qt::CaseInsensitive) == 0;
}

// The machine's family called name without regard to case (or, failing
// that, of one foundry's family of that name), as the font database spells
// it; empty when there is none.
QString installedFamily(const QString& name) {
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (family.compare(name, Qt::CaseInsensitive) == 0) {
            return drawsItself(family) ? family : QString();
        }
    }
    for (const QString& family : families) {
        if (withoutFoundry(family).compare(name, Qt::CaseInsensitive) == 0 && drawsItself(family)) {
            return family;
        }
    }
    return QString();
}

// The families of the machine found so far: family number
// kFirstInstalledNumber + i is installedFamilies[i], and numberOfName maps
// the lower-case names asked for to their numbers. Both under installedLock
// (a leaf): the program's thread sets fonts, the painter on the main thread
// draws with them.
Mutex installedLock SUPPORTLIB_LEAF_LOCK;
std::vector<QString> installedFamilies SUPPORTLIB_GUARDED_BY(installedLock);
std::unordered_map<std::string, int> numberOfName SUPPORTLIB_GUARDED_BY(installedLock);

int numberOfInstalledFamily(const QString& family) SUPPORTLIB_REQUIRES(installedLock) {
    for (std::size_t i = 0; i < installedFamilies.size(); i++) {
        if (installedFamilies[i] == family) return kFirstInstalledNumber + static_cast<int>(i);
    }
    installedFamilies.push_back(family);
    return kFirstInstalledNumber + static_cast<int>(installedFamilies.size() - 1);
}

int installedFamilyNumber(const std::string& name, const std::string& lowerCaseName) {
    {
        MutexLock lock(installedLock);
        auto found = numberOfName.find(lowerCaseName);
        if (found != numberOfName.end()) return found->second;
    }
    QString family = installedFamily(QString::fromStdString(name));
    if (family.isEmpty()) return 0;
    MutexLock lock(installedLock);
    int number = numberOfInstalledFamily(family);
    numberOfName.emplace(lowerCaseName, number);
    return number;
}

QString installedFamilyOfNumber(int number) {
    MutexLock lock(installedLock);
    std::size_t index = static_cast<std::size_t>(number - kFirstInstalledNumber);
    return index < installedFamilies.size() ? installedFamilies[index] : QString();
}

// The bytes of a table font file, read once for the process, by whichever
// thread first needs it (the program's or the painter's).
QByteArray fontFileData(const char* path) {
    static Mutex lock SUPPORTLIB_LEAF_LOCK;
    static auto& files = *new std::unordered_map<std::string, QByteArray>;  // under lock
    MutexLock guard(lock);
    auto found = files.find(path);
    if (found != files.end()) return found->second;
    QFile file(QString::fromUtf8(path));
    QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    files.emplace(path, data);
    return data;
}

QRawFont makeFont(int family, int style, int pixelSize) {
    int face = family == 0 ? 0 : family - 1;
    if (face < kFaceCount) {
        QByteArray data = fontFileData(kFaces[face].files[style]);
        if (data.isEmpty()) return QRawFont();
        return QRawFont(data, pixelSize, QFont::PreferNoHinting);
    }
    QString name = installedFamilyOfNumber(family);
    if (name.isEmpty()) return QRawFont();
    return QRawFont::fromFont(installedFamilyFont(name, style, pixelSize));
}

std::uint64_t fontKey(int family, int style, int pixelSize) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(family)) << 34) |
           (static_cast<std::uint64_t>(style) << 32) | static_cast<std::uint32_t>(pixelSize);
}

}  // namespace

int familyNumber(const std::string& name) {
    if (name.empty()) return 0;  // no family is unnamed; asks nothing of Qt
    int number = tableFamilyNumber(name);
    return number >= 0 ? number : installedFamilyNumber(name, asciiLowerCase(name));
}

namespace {

// Whether this thread's fonts are gone: set as the thread ends (at exit,
// before the exit handlers run). Qt's font engines of the thread are gone
// then too, so no font is made any more: text draws nothing.
thread_local bool threadFontsGone = false;

// The fonts made on one thread: Qt's font engines belong to the thread that
// made them.
struct ThreadFonts {
    std::unordered_map<std::uint64_t, QRawFont> fonts;
    ~ThreadFonts() { threadFontsGone = true; }
};

}  // namespace

QRawFont font(int family, int style, int pixelSize) {
    if (family < 0 || pixelSize < 1 || pixelSize > kMaxPixelSize) return QRawFont();
    style &= 3;
    if (threadFontsGone) return QRawFont();
    thread_local ThreadFonts cache;
    std::uint64_t key = fontKey(family, style, pixelSize);
    auto found = cache.fonts.find(key);
    if (found != cache.fonts.end()) return found->second;
    if (cache.fonts.size() >= kMaxCachedFonts) cache.fonts.clear();
    QRawFont made = makeFont(family, style, pixelSize);
    cache.fonts.emplace(key, made);
    return made;
}

namespace {

// A whole number of pixels, held to what an int holds: a long enough text
// at a large size is wider than that.
int wholePixels(double pixels) {
    constexpr double kLargest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(pixels, -kLargest, kLargest));
}

}  // namespace

Metrics metrics(const QRawFont& font) {
    if (!font.isValid()) return Metrics();
    return Metrics{wholePixels(std::ceil(font.ascent())), wholePixels(std::ceil(font.descent())),
                   wholePixels(std::floor(font.leading() + 0.5))};
}

int textWidth(const QRawFont& font, const QString& text) {
    if (!font.isValid() || text.isEmpty()) return 0;
    QList<QPointF> advances =
        font.advancesForGlyphIndexes(font.glyphIndexesForString(text), QRawFont::UseDesignMetrics);
    qreal width = 0;
    for (const QPointF& advance : advances) width += advance.x();
    return wholePixels(std::floor(width + 0.5));
}

QGlyphRun layOut(const QRawFont& font, const QString& text, QPointF origin) {
    QList<quint32> glyphs = font.glyphIndexesForString(text);
    QList<QPointF> positions = font.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    QPointF pen = origin;
    for (QPointF& position : positions) {
        QPointF advance = position;
        position = pen;
        pen += advance;
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

}  // namespace gfontdb
