// Console settings that do nothing, for programs linked without the console.
#include "console.h"

void setConsoleFont(const std::string&) {}

void setConsoleSize(double, double) {}
