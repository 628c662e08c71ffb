// A small scene in the graphics window: a house under the sun, a star drawn
// with polar lines, and a frame that a painter draws over the picture at
// every repaint.
#include <iostream>

#include "gwindow.h"

namespace {

// The painter draws on the screen only; the picture itself stays as drawn.
void drawFrame(GWindow& gw) {
    gw.setColor("DARK_GRAY");
    gw.drawRect(0, 0, gw.getWidth() - 1, gw.getHeight() - 1);
    gw.drawRect(2, 2, gw.getWidth() - 5, gw.getHeight() - 5);
}

void drawHouse(GWindow& gw) {
    gw.setColor("orange");
    gw.fillRect(50, 120, 100, 80);
    gw.setColor("red");
    Vector<GPoint> roof;
    roof.add(GPoint(40, 120));
    roof.add(GPoint(160, 120));
    roof.add(GPoint(100, 70));
    gw.fillPolygon(roof);
    gw.setColor("#804000");
    gw.fillRect(90, 160, 20, 40);
}

// Five lines of 100 pixels, each turned by 144 degrees: a star that ends
// where it began.
void drawStar(GWindow& gw, GPoint start) {
    gw.setColor("blue");
    GPoint end = start;
    for (int i = 0; i < 5; ++i) end = gw.drawPolarLine(end, 100, 144.0 * i);
}

}  // namespace

int Main() {
    GWindow gw;
    gw.setWindowTitle("Scene");
    gw.setColor("cyan");
    gw.fillRect(0, 0, 500, 200);
    gw.setColor("green");
    gw.fillRect(0, 200, 500, 100);
    gw.setColor("yellow");
    gw.fillOval(400, 20, 60, 60);
    gw.setColor("white");
    gw.fillArc(190, 20, 80, 40, 0, 180);
    drawHouse(gw);
    drawStar(gw, GPoint(250, 150));
    gw.setPainter(drawFrame);
    gw.repaint();
    std::cout << "Scene drawn." << std::endl;
    return 0;
}
