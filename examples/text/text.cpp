// A poster in the graphics window: a bold italic title, lines in three font
// families with their widths underlined, and a badge from the folder
// "images" beside the program, captioned and centred under its picture.
#include <iostream>
#include <string>

#include "gwindow.h"

namespace {

// One line of text in font, underlined over exactly its measured width.
void drawLine(GWindow& gw, const std::string& font, const std::string& text, double y) {
    gw.setFont(font);
    gw.setColor("black");
    gw.drawString(text, 20, y);
    gw.setColor("gray");
    gw.drawLine(20, y + gw.getFontDescent(), 20 + gw.getStringWidth(text), y + gw.getFontDescent());
}

void drawBadge(GWindow& gw, double centreX, double top) {
    GRectangle bounds = gw.getImageBounds("badge.xpm");
    gw.drawImage("badge.xpm", centreX - bounds.getWidth() / 2, top);
    gw.setFont("SansSerif-Italic-12");
    gw.setColor("DARK_GRAY");
    std::string caption = "Gold, from images/";
    double below = top + bounds.getHeight() + gw.getFontAscent() + 4;
    gw.drawString(caption, centreX - gw.getStringWidth(caption) / 2, below);
}

}  // namespace

int Main() {
    GWindow gw(420, 240);
    gw.setWindowTitle("Text");
    gw.setColor("#FFF8E0");
    gw.fillRect(0, 0, 420, 240);

    gw.setColor("#803000");
    gw.setFont("Serif-BoldItalic-30");
    gw.drawString("Quillet Poster", 20, 50);

    drawLine(gw, "Serif-18", "Serif: Times New Roman", 100);
    drawLine(gw, "SansSerif-18", "SansSerif: Helvetica", 140);
    drawLine(gw, "Monospaced-16", "Monospaced: Courier", 180);
    drawBadge(gw, 350, 95);

    gw.repaint();
    std::cout << "Poster drawn." << std::endl;
    return 0;
}
