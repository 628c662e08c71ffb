// The smallest program doing quillet's work on a file of integers, for the
// whole-program benchmark: reads marbet-data.txt word by word with >> and
// writes each word with std::endl (one flush per line, as quillet does).
#include <fstream>
#include <iostream>
#include <string>

int main() {
    std::ifstream in("marbet-data.txt");
    std::string word;
    while (in >> word) std::cout << word << std::endl;
}
