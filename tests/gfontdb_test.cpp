// Fonts and text in the graphics window, in memory (no display needed): the
// font database's table, font strings, metrics, widths, the pixels of
// drawn text and the saved pen states.
#include "private/gfontdbpriv.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <climits>
#include <string>
#include <thread>

#include "catchable.h"
#include "gwindow.h"
#include "private/gplatform.h"

namespace {

// Run first, while there is no window: the family is still unset, and
// nothing reaches the font database (which needs the window's application).
TEST(TextBeforeAnyWindow, FailsWithoutTouchingTheFontDatabase) {
    // A plain TEST has no CatchableErrors fixture behind it, so the flag is set and cleared by
    // hand. Google Test runs suites in the order they are defined, unless told to shuffle, so this
    // test has to stay above the ones whose fixture opens a window.
    _errorsAreCatchable = true;
    EXPECT_EQ(errorMessageOf([] { GWindow(1).drawString("early", 0, 10); }),
              "Internal error: illegal font");
    // If the failed drawString had kept the drawing lock, this fillRect would wait forever and
    // join would hang. It runs on a second thread because a lock that its own holder may take
    // again would let the first thread through and prove nothing.
    std::thread([] { GPlatform().fillRect(1, 0, 0, 1, 1); }).join();  // the lock is free
    EXPECT_EQ(errorMessageOf([] { GWindow(1).getStringWidth("early"); }),
              "initGraphics has not been called");
    EXPECT_EQ(errorMessageOf([] { getPointSize(); }), "initGraphics has not been called");
    _errorsAreCatchable = false;
}

// One window for the whole test program; it also brings the application
// that fonts need.
class OneWindow : public CatchableErrors {
protected:
    // Google Test calls this once for each suite, so for FontDatabase and again for Text. The null
    // check makes the second call reuse the first window, which is never deleted.
    static void SetUpTestSuite() {
        if (window == nullptr) window = new GWindow();
    }
    // Neither derived suite declares a window of its own, so both share this pointer. Being
    // static, it can also be used in lambdas that capture nothing.
    static inline GWindow* window = nullptr;
};

// ---- The family table ---------------------------------------------------------

class FontDatabase : public OneWindow {};

TEST_F(FontDatabase, TableFamiliesAreDrawnWithTheirFontFiles) {
    struct Row {
        const char* asked;
        int number;
        const char* family;
    } rows[] = {
        {"Geneva", 1, "DejaVu Sans"},
        {"dejavu sans", 1, "DejaVu Sans"},
        {"Times New Roman", 2, "Liberation Serif"},
        {"TIMES NEW ROMAN", 2, "Liberation Serif"},
        {"Liberation Serif", 2, "Liberation Serif"},
        {"Helvetica Neue", 3, "Liberation Sans"},
        {"Arial", 3, "Liberation Sans"},
        {"Liberation Sans", 3, "Liberation Sans"},
        {"Courier New", 4, "Liberation Mono"},
        {"courier new", 4, "Liberation Mono"},
        {"Liberation Mono", 4, "Liberation Mono"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.asked);
        // The lookup ignores case: "Times New Roman" and "TIMES NEW ROMAN" both give 2. An alias
        // and the family that replaces it share a number, as "Arial" and "Liberation Sans" share
        // 3.
        EXPECT_EQ(gfontdb::familyNumber(row.asked), row.number) << row.asked;
        // The name is read back from the loaded font, so a right number that leads to the wrong
        // font file fails here.
        EXPECT_EQ(gfontdb::font(row.number, 0, 12).familyName().toStdString(), row.family)
            << row.asked;
    }
    // Number 0 is also what familyNumber answers for a name it does not know, yet it still gives a
    // usable font.
    EXPECT_EQ(gfontdb::font(0, 0, 12).familyName().toStdString(), "DejaVu Sans")
        << "the system font";
}

TEST_F(FontDatabase, StyleBitsChooseTheFacesFile) {
    // Bit 1 is bold and bit 2 is italic. Style 7 is 4 + 2 + 1, and the extra bit 4 is ignored,
    // which leaves Bold Italic. DejaVu Sans names its slanted face Oblique, so the row for family
    // 1 expects another word for the same bit.
    struct Row {
        int family, style;
        const char* styleName;
    } rows[] = {
        {2, 0, "Regular"},     {2, 1, "Bold"},    {2, 2, "Italic"}, {2, 3, "Bold Italic"},
        {2, 7, "Bold Italic"}, {1, 2, "Oblique"}, {4, 1, "Bold"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "family " << row.family << ", style " << row.style);
        EXPECT_EQ(gfontdb::font(row.family, row.style, 12).styleName().toStdString(), row.styleName)
            << "family " << row.family << " style " << row.style;
    }
}

TEST_F(FontDatabase, OtherNamesNeedAnInstalledFamilyOfExactlyThatName) {
    int serif = gfontdb::familyNumber("DejaVu Serif");  // from fonts-dejavu-core
    // The table's families have the numbers 1 to 4. Installed families outside it are numbered
    // from 100, so the two ranges cannot collide.
    EXPECT_GE(serif, 100);
    EXPECT_EQ(gfontdb::familyNumber("dejavu SERIF"), serif);
    // Asking again must find the number already given out and not assign a new one, or numbers
    // kept by callers would multiply for one family.
    EXPECT_EQ(gfontdb::familyNumber("DejaVu Serif"), serif) << "numbers are stable";
    EXPECT_EQ(gfontdb::font(serif, 1, 12).familyName().toStdString(), "DejaVu Serif");
    // Names that Qt or fontconfig would silently replace by another family.
    for (const char* name : {"NoSuchFont", "Serif", "Sans Serif", "Monospace", "sans-serif", "",
                             "DejaVu", "DejaVu Serif ", "Chicago", "Geneva Bold"}) {
        // Apart from case the whole name has to match: "DejaVu" is only a prefix, "DejaVu Serif "
        // has a trailing space, and "Geneva Bold" adds a style to a name that is known by itself.
        EXPECT_EQ(gfontdb::familyNumber(name), 0) << '"' << name << '"';
    }
}

TEST_F(FontDatabase, SizesNoFontCanHaveGiveNoFont) {
    for (int size : {0, -1, -12, gfontdb::kMaxPixelSize + 1, INT_MAX, INT_MIN}) {
        QRawFont font = gfontdb::font(1, 0, size);
        // The result is an invalid QRawFont and not an error, so metrics and textWidth have to
        // accept one and answer 0.
        EXPECT_FALSE(font.isValid()) << size;
        EXPECT_EQ(gfontdb::metrics(font).ascent, 0) << size;
        EXPECT_EQ(gfontdb::textWidth(font, QStringLiteral("Hello")), 0) << size;
    }
    // The accepted sizes run from 1 to kMaxPixelSize with both ends included; the loop above tried
    // the neighbours 0 and kMaxPixelSize + 1.
    EXPECT_TRUE(gfontdb::font(1, 0, 1).isValid());
    EXPECT_TRUE(gfontdb::font(1, 0, gfontdb::kMaxPixelSize).isValid());
    EXPECT_FALSE(gfontdb::font(99, 0, 12).isValid()) << "an unknown family number";
}

// ---- Text in the window ---------------------------------------------------------

// Every test starts on a white buffer with a black pen and the font Default,
// plain, 10 points.
class Text : public OneWindow {
protected:
    // All tests draw in the same window, so pixels, pen and font left by one test would reach the
    // next without this reset. Saved graphics states are not reset here: a test that saves one has
    // to restore it. The override hides the base class's SetUp, which must therefore be called
    // explicitly.
    void SetUp() override {
        CatchableErrors::SetUp();
        window->clear();
        window->setColor("black");
        window->setFont("Default-Plain-10");
    }
    // The box of the pixels that are not white, or nothing.
    struct Box {
        // The limits start inside out, so the first inked pixel sets all four. With one pixel at
        // (5, 7), left and right are both 5 and the box is not empty; with none, left stays
        // INT_MAX, above right. Right and bottom are the last inked column and row, not one past
        // them.
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        bool empty() const { return left > right; }
    };
    static Box inkedBox() {
        PixelCopy copy = copyBufferPixels();
        Box box;
        for (int y = 0; y < copy.height; ++y) {
            for (int x = 0; x < copy.width; ++x) {
                // Pixels compare as 0xRRGGBB. Even the faintest smoothed edge of a glyph differs
                // from white and so counts as ink.
                if (copy.at(x, y) == 0xFFFFFF) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
        return box;
    }
    static bool bufferIsWhite() { return inkedBox().empty(); }
};

TEST_F(Text, FontStringsChangeWhatTheySayOrFailLeavingTheFont) {
    // A style left out becomes plain, but a size left out stays: from Default-Bold-10,
    // "Monospaced-12" gives Courier New-12 and "SansSerif-Italic" keeps the 10. A "*" keeps the
    // current value. In a list, an unknown family passes on to the next entry, while a bad style
    // ends the search with an error. Entries after the first match are not looked at, so "Serif-12
    // ;-" succeeds.
    struct Row {
        const char* before;  // set first (with a '-')
        const char* font;
        const char* after;    // getFont afterwards
        const char* message;  // the error, or null
    } rows[] = {
        {"Default-10", "Serif-Bold-20", "Times New Roman-Bold-20", nullptr},
        {"Default-Bold-10", "Monospaced-12", "Courier New-12", nullptr},
        {"Default-Bold-10", "SansSerif-Italic", "Helvetica Neue-Italic-10", nullptr},
        {"Default-Bold-10", "*-*-24", "Default-Bold-24", nullptr},
        {"Courier New-14", "*-Bold", "Courier New-Bold-14", nullptr},
        {"Default-10", "serif-bolditalic-14", "Times New Roman-BoldItalic-14", nullptr},
        {"Default-10", "System-9", "Arial-9", nullptr},
        {"Default-10", "Dialog-Plain-11", "Arial-11", nullptr},
        {"Default-10", "DialogInput-12", "Arial-12", nullptr},
        {"Default-10", "Chicago-Bold-9", "Chicago-Bold-9", nullptr},
        {"Default-10", "DejaVu Serif-Italic-13", "DejaVu Serif-Italic-13", nullptr},
        {"Default-10", "NoSuchFont-12;Monospaced-12", "Courier New-12", nullptr},
        {"Default-10", "NoSuchFont-12; \tMonospaced-Bold-12", "Courier New-Bold-12", nullptr},
        {"Default-10", "Sans Serif-12;Monospace-12;Arial-8", "Arial-8", nullptr},
        {"Serif-Bold-20", "Serif-Heavy-12", "Times New Roman-Bold-20", "Illegal style: Heavy"},
        {"Serif-Bold-20", "Serif-Bold-twelve", "Times New Roman-Bold-20",
         "stringToInteger: Illegal integer format (twelve)"},
        {"Serif-Bold-20", "Serif-Bold-20-5", "Times New Roman-Bold-20",
         "stringToInteger: Illegal integer format (20-5)"},
        {"Default-10", "Serif-", "Default-10", "Illegal style: "},
        {"Default-10", "NoSuchFont-12;OtherMissing-12", "Default-10",
         "Unknown font NoSuchFont-12;OtherMissing-12;"},
        {"Default-10", "Serif-Bad-12;Monospaced-12", "Default-10", "Illegal style: Bad"},
        {"Default-10", "**-12", "Default-10", "Unknown font **-12;"},
        {"Default-10", "Serif-12 ;-", "Times New Roman-12", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.font);
        // This stands outside errorMessageOf, so the message below can only come from the string
        // under test.
        window->setFont(row.before);
        std::optional<std::string> message = errorMessageOf([&] { window->setFont(row.font); });
        EXPECT_EQ(message.value_or("(none)"), row.message ? row.message : "(none)") << row.font;
        EXPECT_EQ(window->getFont(), row.after) << row.font;
    }
}

TEST_F(Text, BareFamilyNamesSelectAKnownFamilyAndKeepStyleAndSize) {
    // A name without '-' takes another path than a full font string: it is stored as typed, so
    // "courier new" keeps its small letters, and a family that is not found changes nothing and
    // raises no error.
    struct Row {
        const char* family;
        const char* after;
    } rows[] = {
        {"Times New Roman", "Times New Roman-Bold-14"},
        {"courier new", "courier new-Bold-14"},
        {"System", "System-Bold-14"},
        {"Serif", "Arial-Bold-14"},       // no family is called Serif: ignored
        {"NoSuchFont", "Arial-Bold-14"},  // ignored, without a report
        {"Monospace", "Arial-Bold-14"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.family);
        window->setFont("Arial-Bold-14");
        EXPECT_EQ(errorMessageOf([&] { window->setFont(row.family); }), std::nullopt) << row.family;
        EXPECT_EQ(window->getFont(), row.after) << row.family;
    }
    window->setFont("Default-10");
    window->setFont("System");
    // getFont returns "System-10", which contains a '-' and is therefore parsed as a full font
    // string. That path replaces System by Arial, which the bare name in the line before did not.
    window->setFont(window->getFont());
    EXPECT_EQ(window->getFont(), "Arial-10") << "the alias applies when the text comes back";
}

TEST_F(Text, StyleAndSizeAreStoredUnchecked) {
    // The raw 7 is kept for getStyle, while getFont names just the bold and italic bits.
    setStyle(7);
    EXPECT_EQ(getStyle(), 7);
    EXPECT_EQ(window->getFont(), "Default-BoldItalic-10");
    setPointSize(-3);
    EXPECT_EQ(getPointSize(), -3);
    EXPECT_EQ(window->getFont(), "Default-BoldItalic-0") << "a size that draws the same and parses";
    setStyle(0);
    setPointSize(10);
    EXPECT_EQ(window->getFont(), "Default-10");
}

TEST_F(Text, HeightIsAscentDescentAndLeadingAndWidthsScaleWithTheSize) {
    for (const char* family : {"Default", "Serif", "SansSerif", "Monospaced", "Chicago"}) {
        for (int size : {8, 12, 20, 48}) {
            window->setFont(std::string(family) + "-" + std::to_string(size));
            double ascent = window->getFontAscent(), descent = window->getFontDescent();
            EXPECT_GT(ascent, size / 2.0) << family << size;
            EXPECT_GT(descent, 0) << family << size;
            double leading = window->getFontHeight() - ascent - descent;
            EXPECT_GE(leading, 0) << family << size;
            EXPECT_LE(leading, size / 4.0 + 1) << family << size;
            EXPECT_EQ(window->getStringWidth(""), 0) << family << size;
        }
        window->setFont(std::string(family) + "-10");
        double small = window->getStringWidth("Scaling widths");
        window->setFont(std::string(family) + "-40");
        // Size 40 is four times size 10. The tolerance leaves room for half a pixel lost in the
        // small width, which the factor 4 turns into 2.
        EXPECT_NEAR(window->getStringWidth("Scaling widths"), 4 * small, 2) << family;
    }
}

// Liberation Mono advances every glyph by 0.6 of the size (1229/2048), so
// widths show that a point is a pixel and that text counts characters, not
// bytes, with invalid bytes as U+FFFD.
TEST_F(Text, APointIsAPixelAndTextIsUtf8) {
    // Each width is characters x size x 0.6: 10 x 20 x 0.6 = 120, 10 x 12 x 0.6 = 72, 3 x 20 x 0.6
    // = 36 and 1 x 100 x 0.6 = 60. Counting bytes would make the third row 5 x 12 = 60.
    struct Row {
        const char* text;
        int size;
        double width;
    } rows[] = {
        {"MMMMMMMMMM", 20, 120},
        {"iiiiiiiiii", 12, 72},
        {"\xC3\xA9t\xC3\xA9", 20, 36},  // été: 3 characters in 5 bytes
        {"\xE2\x82\xAC", 100, 60},      // the euro sign, one character
        {"a\xFF"
         "b",
         20, 36},  // the invalid byte is one U+FFFD
    };
    window->setFont("Courier New-10");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        setPointSize(row.size);
        EXPECT_EQ(window->getStringWidth(row.text), row.width) << row.text;
    }
    // The literal is split because a hex escape takes in as many hex digits as follow: "\xFFb"
    // would be read as one escape, with the letter b as its last digit.
    EXPECT_EQ(window->getStringWidth("a\xFF"
                                     "b"),
              window->getStringWidth("a\xEF\xBF\xBD"
                                     "b"));
}

TEST_F(Text, LongTextIsMeasuredAndDrawnWhole) {
    window->setFont("Courier New-10");
    std::string text(100000, 'M');
    // Advances are kept in 64ths of a pixel: 6.0009765625 counts as 6.
    EXPECT_EQ(window->getStringWidth(text), 600000);
    // Glyph n starts at x = -599000 + 6n, so the first one wholly inside the window is number
    // 99834, at x = 4. Drawing that stopped early along the line would leave the buffer white.
    window->drawString(text, -599000, 100);
    EXPECT_FALSE(bufferIsWhite()) << "the glyphs far along the line land in the window";
}

TEST_F(Text, GlyphsSitOnTheBaselineInsideTheTextBox) {
    for (const char* font : {"Default-40", "Serif-Bold-30", "Monospaced-Italic-24", "Arial-9"}) {
        window->clear();
        window->setFont(font);
        const char* text = "Hgjy";
        // The metrics are cut to whole pixels, to be compared with the pixel rows and columns of
        // the box.
        int ascent = int(window->getFontAscent()), descent = int(window->getFontDescent());
        int width = int(window->getStringWidth(text));
        window->drawString(text, 100.4, 150.5);  // rounds to (100, 151)
        Box box = inkedBox();
        // An empty box holds INT_MAX and INT_MIN, which would make the checks below fail with
        // misleading numbers, so the test stops here.
        ASSERT_FALSE(box.empty()) << font;
        EXPECT_GE(box.left, 100) << font;
        EXPECT_LE(box.right, 100 + width) << font;
        EXPECT_GE(box.top, 151 - ascent) << font;
        EXPECT_LT(box.top, 151 - ascent / 2) << font << ": H rises above the baseline";
        EXPECT_LE(box.bottom, 151 + descent) << font;
        EXPECT_GT(box.bottom, 151) << font << ": g, j and y reach below it";
    }
}

TEST_F(Text, TextIsThePensColourOverThePixelsBeneath) {
    window->setColor("blue");
    // A filled rectangle takes in one column and one row more than its width and height, so 499 x
    // 299 covers the whole 500 x 300 window. A white strip left over would be counted in other,
    // since white contains green.
    window->fillRect(0, 0, 499, 299);
    window->setColor("#FF0000");
    window->setFont("SansSerif-Bold-60");
    window->drawString("Red", 20, 100);
    PixelCopy copy = copyBufferPixels();
    int full = 0, blue = 0, other = 0;
    // Smoothed edges between red and blue have no green and fall in none of the three counts.
    for (uint32_t rgb : copy.rgb) {
        if (rgb == 0xFF0000) {
            ++full;
        } else if (rgb == 0x0000FF) {
            ++blue;
        } else if ((rgb & 0x00FF00) != 0) {
            ++other;  // an edge mixes red and blue only
        }
    }
    EXPECT_GT(full, 300) << "solid glyph pixels are exactly the pen's colour";
    EXPECT_GT(blue, 100000) << "no background box";
    EXPECT_EQ(other, 0);
}

TEST_F(Text, SizesNoFontHasDrawNothingAndMeasureZeroQuietly) {
    // The handler must convert to a plain function pointer, so its lambda cannot capture and needs
    // a static counter.
    static int messages = 0;
    QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { ++messages; });
    for (int size : {0, -5, 5000, INT_MAX, INT_MIN}) {
        setPointSize(size);
        EXPECT_EQ(window->getFontAscent(), 0) << size;
        EXPECT_EQ(window->getFontDescent(), 0) << size;
        EXPECT_EQ(window->getFontHeight(), 0) << size;
        EXPECT_EQ(window->getStringWidth("Hello"), 0) << size;
        for (int i = 0; i < 100; ++i) window->drawString("Hello", 10, 100);
        EXPECT_TRUE(bufferIsWhite()) << size;
        // Drawing and measuring leave the stored size as it was set; it is not clamped to one that
        // a font can have.
        EXPECT_EQ(getPointSize(), size);
    }
    setPointSize(gfontdb::kMaxPixelSize);
    // The baseline lies far below the window's 300 rows, so what crosses them is the middle of a
    // letter that is thousands of pixels tall.
    window->drawString("W", -100, 2000);
    EXPECT_FALSE(bufferIsWhite()) << "the largest size still draws";
    // The handler belongs to the whole process, so the earlier one is put back before the test
    // ends.
    qInstallMessageHandler(before);
    EXPECT_EQ(messages, 0);
}

// A text wider than an int holds measures the largest int (it came out as
// INT_MIN), and a font string read back at a size below 0 is one that
// setFont takes.
TEST_F(Text, MetricsAndFontStringsStayUsableAtTheirLimits) {
    window->setFont("Serif-4000");
    // The sum passes INT_MAX once each W is wider than 2147483647 / 600000, about 3579 pixels. At
    // size 4000 that is 0.9 of the size, which this wide letter exceeds.
    EXPECT_EQ(window->getStringWidth(std::string(600000, 'W')), INT_MAX);
    EXPECT_GT(window->getFontHeight(), 4000);
    for (int size : {-5, INT_MIN}) {
        // getFont writes a negative size as 0, so the string set again below ends in "-0" and the
        // text still measures 0.
        setPointSize(size);
        std::string font = window->getFont();
        EXPECT_EQ(errorMessageOf([&] { window->setFont(font); }), std::nullopt) << font;
        EXPECT_EQ(window->getStringWidth("Hello"), 0) << font;
    }
}

TEST_F(Text, TheRoundedOriginDecidesThePixels) {
    window->setFont("Serif-18");
    // 10.5 rounds up to 11 and 40.4 down to 40. The whole buffers must match, so no fraction of
    // the origin may survive in the smoothing of the edges.
    window->drawString("Round", 10.5, 40.4);
    PixelCopy first = copyBufferPixels();
    window->clear();
    window->drawString("Round", 11, 40);
    EXPECT_TRUE(first.rgb == copyBufferPixels().rgb);
}

TEST_F(Text, TheSameTextGivesTheSamePixelsInEveryFamilyOfTheTable) {
    // Each alias of a table family draws with that family's file.
    window->drawString("Same", 10, 50);
    window->setFont("Geneva-10");
    window->drawString("Same", 10, 100);
    PixelCopy copy = copyBufferPixels();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The baselines are 50 rows apart, and so are the rows compared: 20 to 59 hold the
            // first text and 70 to 109 the second.
            ASSERT_EQ(copy.at(x, y + 20), copy.at(x, y + 70)) << x << "," << y;
        }
    }
    window->setFont("Arial-20");
    double arial = window->getStringWidth("Metric twins");
    window->setFont("Helvetica Neue-20");
    EXPECT_EQ(window->getStringWidth("Metric twins"), arial);
    window->setFont("Times New Roman-20");
    // A family with another font file must measure differently; otherwise the equality above could
    // come from widths that ignore the family.
    EXPECT_NE(window->getStringWidth("Metric twins"), arial);
}

void paintCaption(GWindow& gw) {
    gw.setFont("Serif-Bold-24");
    gw.drawString("On screen", 10, 40);
}

// A painter's text lands on what the window shows, over the picture, and
// leaves the picture itself alone.
TEST_F(Text, APainterDrawsTextOnTheScreenOnly) {
    window->setPainter(paintCaption);
    window->repaint();
    // The window outlives this test, so the painter is removed before later tests draw in it. The
    // caption already shown stays for copyShownPixels to read.
    window->setPainter(nullptr);
    EXPECT_TRUE(bufferIsWhite());
    PixelCopy shown = copyShownPixels();
    int inked = 0;
    for (uint32_t rgb : shown.rgb) inked += rgb != 0xFFFFFF;
    EXPECT_GT(inked, 200);
}

TEST_F(Text, SavedStatesRestoreColourAndFamilyOnly) {
    // The first row saves red and Serif-Bold-20, then switches to blue and Monospaced-Italic-12.
    // The restore brings back red and Times New Roman but keeps Italic and 12 from the later font.
    // In the last row an empty colour is a value like the others: it comes back empty and does not
    // leave black in place.
    struct Row {
        const char* savedColor;
        const char* savedFont;
        const char* laterColor;
        const char* laterFont;
        const char* color;  // after the restore
        const char* font;
    } rows[] = {
        {"red", "Serif-Bold-20", "blue", "Monospaced-Italic-12", "#FF0000",
         "Times New Roman-Italic-12"},
        {"#123456", "Chicago-9", "white", "Arial-Bold-30", "#123456", "Chicago-Bold-30"},
        {"", "Default-10", "black", "Courier New-8", "", "Default-8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.savedFont);
        window->setColor(row.savedColor);
        window->setFont(row.savedFont);
        window->saveGraphicsState();
        window->setColor(row.laterColor);
        window->setFont(row.laterFont);
        window->restoreGraphicsState();
        EXPECT_EQ(window->getColor(), row.color) << row.savedFont;
        EXPECT_EQ(window->getFont(), row.font) << row.savedFont;
    }
}

TEST_F(Text, SavedStatesComeBackLastFirstAndAnEmptyStackFailsChangingNothing) {
    window->setColor("red");
    window->saveGraphicsState();
    window->setColor("green");
    window->setFont("Serif-12");
    window->saveGraphicsState();
    window->setColor("blue");
    window->setFont("Courier New-12");
    window->restoreGraphicsState();
    EXPECT_EQ(window->getColor(), "#00FF00");
    EXPECT_EQ(window->getFont(), "Times New Roman-12");
    window->restoreGraphicsState();
    EXPECT_EQ(window->getColor(), "#FF0000");
    // The size is 12 and not the 10 set before each test: sizes are not part of a saved state, so
    // the 12 of the last setFont survives both restores.
    EXPECT_EQ(window->getFont(), "Default-12");
    // Two saves were matched by two restores, so this third one finds nothing. That also relies on
    // earlier tests in this window having restored what they saved.
    EXPECT_EQ(errorMessageOf([] { window->restoreGraphicsState(); }),
              "pop: Attempting to pop an empty stack");
    EXPECT_EQ(window->getColor(), "#FF0000");
    EXPECT_EQ(window->getFont(), "Default-12");
}

TEST_F(Text, EntryChecksComeBeforeAnyChange) {
    GWindow closed(1);
    // Closing affects this handle; the shared window goes on working, as the getFont at the end of
    // the test shows.
    closed.close();
    struct Row {
        const char* call;
        void (*run)(GWindow&);
    };
    for (const Row& row : {
             Row{"setFont", [](GWindow& w) { w.setFont("Serif-12"); }},
             Row{"getFont", [](GWindow& w) { w.getFont(); }},
             Row{"getFontAscent", [](GWindow& w) { w.getFontAscent(); }},
             Row{"getFontHeight", [](GWindow& w) { w.getFontHeight(); }},
             Row{"saveGraphicsState", [](GWindow& w) { w.saveGraphicsState(); }},
             Row{"restoreGraphicsState", [](GWindow& w) { w.restoreGraphicsState(); }},
         }) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(errorMessageOf([&] { row.run(closed); }), "Graphics window has been closed");
    }
    // Had setFont changed the font before checking its handle, Times New Roman-12 would be read
    // here.
    EXPECT_EQ(window->getFont(), "Default-10");
}

TEST_F(Text, AClosedHandleStillMeasuresAndDrawsText) {
    GWindow closed(1);
    closed.close();
    // Unlike getFontAscent and getFontHeight, getStringWidth and drawString do not refuse a closed
    // handle, and the text lands in the same buffer that the open window uses.
    EXPECT_GT(closed.getStringWidth("Closed"), 0);
    closed.drawString("Closed", 10, 50);
    EXPECT_FALSE(bufferIsWhite());
}

}  // namespace
