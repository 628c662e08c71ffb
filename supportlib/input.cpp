#include "input.h"

#include <functional>
#include <iostream>
#include <string>

#include "error.h"
#include "private/strlibpriv.h"
#include "strlib.h"

namespace {

// Writes prompt and reads one line into line; at the end of the input,
// reports the error of the reader called operation.
void promptAndRead(const std::string& operation, const std::string& prompt, std::string& line) {
    std::cout << prompt << std::flush;
    if (!std::getline(std::cin, line)) error(operation + ": the input ended before an answer");
}

// Asks until accept takes a line, writing complaint on a line of its own
// after each line it refuses.
void askUntil(const std::string& operation, const std::string& prompt, const std::string& complaint,
              const std::function<bool(const std::string&)>& accept) {
    std::string line;
    promptAndRead(operation, prompt, line);
    while (!accept(line)) {
        std::cout << complaint << std::endl;
        promptAndRead(operation, prompt, line);
    }
}

}  // namespace

std::string readLine(const std::string& prompt) {
    std::string line;
    promptAndRead("readLine", prompt, line);
    return line;
}

int readInteger(const std::string& prompt) {
    int value = 0;
    askUntil("readInteger", prompt, "Please enter an integer.", [&value](const std::string& line) {
        return strlib_private::parseInteger(line, value);
    });
    return value;
}

double readReal(const std::string& prompt) {
    double value = 0;
    askUntil("readReal", prompt, "Please enter a number.",
             [&value](const std::string& line) { return strlib_private::parseReal(line, value); });
    return value;
}

bool readYesOrNo(const std::string& prompt) {
    bool yes = false;
    askUntil("readYesOrNo", prompt, "Please answer yes or no.", [&yes](const std::string& line) {
        std::string answer = toLowerCase(trim(line));
        yes = answer == "y" || answer == "yes";
        return yes || answer == "n" || answer == "no";
    });
    return yes;
}
