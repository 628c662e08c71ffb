// The painter against the program's picture and pen: whatever a painter
// calls, its drawing lands only on what its flush shows, and the program's
// picture, colour and font stay as the program left them. Without a console
// the flush runs on the thread that asks for it, so a second thread here
// plays the window's.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "catchable.h"
#include "gwindow.h"
#include "private/gplatform.h"

namespace {

const uint32_t kBlue = 0x0000FF;
const uint32_t kRed = 0xFF0000;
const uint32_t kWhite = 0xFFFFFF;

GWindow* window = nullptr;  // the program's own handle on the window, id 1
std::string programFont;    // the program's font as getFont gives it

// What the painter of the current row saw of the font: its metric, and the
// font it was drawing with.
double painterMetric = -1;
std::string painterFont;

void fillPainterSquare(GWindow& gw) {
    gw.setColor("red");
    gw.fillRect(0, 0, 9, 9);
}

void askAscent(GWindow& gw) {
    painterMetric = gw.getFontAscent();
    fillPainterSquare(gw);
}

void askDescent(GWindow& gw) {
    painterMetric = gw.getFontDescent();
    fillPainterSquare(gw);
}

void askHeight(GWindow& gw) {
    painterMetric = gw.getFontHeight();
    fillPainterSquare(gw);
}

void clearFirst(GWindow& gw) {
    gw.clear();
    fillPainterSquare(gw);
}

void setColorAndFont(GWindow& gw) {
    painterFont = gw.getFont();
    gw.setFont("Monospaced-Italic-30");
    gw.saveGraphicsState();
    fillPainterSquare(gw);
    gw.drawString("paint", 20, 60);
}

// A painter that draws through the program's own handle instead of its own.
void drawThroughTheProgramsHandle(GWindow&) {
    window->getFontAscent();
    fillPainterSquare(*window);
}

// The program's picture before each painter: a blue square on white, drawn
// with a blue pen in a font of its own, and no painter. The window is made
// once for the test program.
void drawTheProgramsPicture() {
    static GWindow* made = new GWindow();
    window = made;
    window->setPainter(nullptr);
    window->clear();
    window->setFont("Serif-Bold-20");
    programFont = window->getFont();
    window->setColor("blue");
    window->fillRect(100, 100, 9, 9);
}

class PainterAgainstTheBuffer : public CatchableErrors {
protected:
    void SetUp() override {
        CatchableErrors::SetUp();
        drawTheProgramsPicture();
    }
};

TEST_F(PainterAgainstTheBuffer, ThePicturePenAndFontStayTheProgramsWhateverThePainterCalls) {
    struct Row {
        const char* what;
        void (*paint)(GWindow&);
        bool showsTheProgramsSquare;  // false: the painter cleared what it shows
    } rows[] = {
        {"asks the ascent", askAscent, true},
        {"asks the descent", askDescent, true},
        {"asks the height", askHeight, true},
        {"clears", clearFirst, false},
        {"sets a colour and a font", setColorAndFont, true},
        {"draws through the program's handle", drawThroughTheProgramsHandle, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        drawTheProgramsPicture();
        PixelCopy before = copyBufferPixels();
        window->setPainter(row.paint);
        window->repaint();
        PixelCopy shown = copyShownPixels();
        EXPECT_EQ(shown.at(5, 5), kRed) << row.what << ": the painter's square is shown";
        EXPECT_EQ(shown.at(105, 105), row.showsTheProgramsSquare ? kBlue : kWhite) << row.what;

        window->setPainter(nullptr);
        window->repaint();
        EXPECT_EQ(copyBufferPixels().rgb, before.rgb) << row.what << ": the picture changed";
        EXPECT_EQ(copyShownPixels().rgb, before.rgb) << row.what << ": the painter still shows";
        EXPECT_EQ(window->getColor(), "#0000FF") << row.what;
        EXPECT_EQ(window->getFont(), programFont) << row.what;
        window->fillRect(200, 100, 9, 9);
        EXPECT_EQ(copyBufferPixels().at(205, 105), kBlue) << row.what << ": the next square";
    }
}

TEST_F(PainterAgainstTheBuffer, AMetricInThePainterIsTheProgramsFontsAndEachPaintStartsAfresh) {
    painterMetric = -1;
    window->setPainter(askAscent);
    window->repaint();
    EXPECT_EQ(painterMetric, window->getFontAscent());

    painterFont.clear();
    window->setPainter(setColorAndFont);
    window->repaint();
    window->repaint();
    EXPECT_EQ(painterFont, programFont) << "the second paint starts from the program's font";
    EXPECT_EQ(errorMessageOf([] { window->restoreGraphicsState(); }),
              "pop: Attempting to pop an empty stack")
        << "the painter's saved states are its own";
    window->setPainter(nullptr);
}

std::atomic<int> paints{0};

// Paints with the painter given, on a thread of its own as the window's
// flush, for the object's life.
class PaintsOnAnotherThread {
public:
    explicit PaintsOnAnotherThread(void (*paint)(GWindow&)) {
        paints = 0;
        window->setPainter(paint);
        flusher = std::thread([this] {
            while (!done) window->repaint();
        });
    }
    ~PaintsOnAnotherThread() {
        done = true;
        flusher.join();
    }

private:
    std::atomic<bool> done{false};
    std::thread flusher;
};

void countedPaint(GWindow& gw) {
    setColorAndFont(gw);
    ++paints;
}

// The flush on a thread of its own, as the window's, while the program draws
// between its paints: every square the program draws is in its own colour.
TEST_F(PainterAgainstTheBuffer, APaintOnAnotherThreadNeverChangesTheProgramsPen) {
    int wrong = 0;
    {
        PaintsOnAnotherThread painting(countedPaint);
        for (int i = 0; i < 100 || paints < 50; ++i) {
            window->fillRect(i % 400, 150, 0, 0);
            uint32_t drawn = copyBufferPixels().at(i % 400, 150);
            if (drawn != kBlue || window->getFont() != programFont) ++wrong;
        }
    }
    window->setPainter(nullptr);
    EXPECT_EQ(wrong, 0);
}

void drawAndMeasureText(GWindow& gw) {
    gw.drawString("paint", 20, 60);
    gw.getStringWidth("paint");
    fillPainterSquare(gw);
    ++paints;
}

// The program changes every part of its font while a paint on another
// thread draws and measures text: the painter reads a whole font each time,
// so it is never removed as having an illegal one, and nothing races.
TEST_F(PainterAgainstTheBuffer, ThePainterDrawsTextWhileTheProgramChangesItsFont) {
    const char* const fonts[] = {"Serif-Bold-20", "Monospaced-Italic-30", "SansSerif-12"};
    {
        PaintsOnAnotherThread painting(drawAndMeasureText);
        for (int i = 0; i < 200 || paints < 100; ++i) {
            window->setFont(fonts[i % 3]);
            setStyle(i % 4);
            setPointSize(8 + i % 20);
            window->saveGraphicsState();
            window->setFont(fonts[(i + 1) % 3]);
            window->restoreGraphicsState();
        }
    }
    window->clear();
    window->repaint();
    EXPECT_EQ(copyShownPixels().at(5, 5), kRed) << "the painter is still set";
    window->setPainter(nullptr);
}

}  // namespace
