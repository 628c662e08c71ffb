// Strings and collections: words counted in a Map whatever their case,
// the distinct ones in a Set, numbers read from text into a Vector, and a
// Stack that turns a word around. Every collection prints as {...}.
#include <iostream>
#include <string>

#include "map.h"
#include "set.h"
#include "stack.h"
#include "strlib.h"
#include "vector.h"

int Main() {
    Vector<std::string> fruit = {"Pear", "apple", "PEAR", "fig", "Apple", "pear"};
    Map<std::string, int> counts;
    Set<std::string> kinds;
    for (std::string name : fruit) {
        counts[toLowerCase(name)]++;
        kinds.add(toLowerCase(name));
    }
    std::cout << "counts: " << counts << std::endl;
    std::cout << "kinds: " << kinds << ", " << kinds.size() << " of them" << std::endl;

    Vector<int> numbers;
    int sum = 0;
    for (std::string text : {" 12", "7 ", "30"}) {
        numbers.add(stringToInteger(text));
        sum += numbers[numbers.size() - 1];
    }
    std::cout << "numbers: " << numbers << ", sum " << integerToString(sum) << std::endl;

    Stack<char> letters;
    for (char c : std::string("stressed")) letters.push(c);
    std::string backwards;
    while (!letters.isEmpty()) backwards += letters.pop();
    std::cout << "stressed backwards: " << toUpperCase(backwards) << std::endl;
    return 0;
}
