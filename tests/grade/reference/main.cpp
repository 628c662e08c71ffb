// The grader's fixture assignment: greet the person named on the first
// line, then draw a square where they click.
#include <iostream>
#include <string>

#include "gevents.h"
#include "gwindow.h"

int Main() {
    GWindow gw(120, 90);
    std::string name;
    std::getline(std::cin, name);
    std::cout << "Hello, " << name << "!" << std::endl;
    GMouseEvent click;
    waitForClick(click);
    gw.fillRect(click.getX(), click.getY(), 10, 10);
    std::cout << "A square at " << click.getX() << ", " << click.getY() << std::endl;
    return 0;
}
