// A student's program that goes wrong in the way TEST_ACTION names, for the
// tests of the place shown under a failure. The tests find the lines by the
// markers "// line: NAME".
//   TEST_ACTION=vectorindex  a Vector read past its end in a helper
//   TEST_ACTION=nullpointer  a write through a null pointer in a helper
//   TEST_ACTION=ownerror     error() called by the program's own function
//   TEST_ACTION=ownthrow     an exception that the program throws
//   TEST_ACTION=threadcrash  a null pointer in a std::thread of the program
//   TEST_ACTION=threadthrow  an exception escaping a std::thread of the program
//   TEST_ACTION=bufferedcrash  a line left in standard output's buffer, then
//                              a write through a null pointer
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "error.h"
#include "vector.h"

int sumFirst(Vector<int>& numbers, int count) {
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += numbers[i];  // line: vector-get
    return sum;
}

void store(int* place, int value) {
    *place = value;  // line: null-write
}

void checkAge(int age) {
    if (age < 0) error("checkAge: negative age");  // line: own-error
}

int parseGrade(const std::string& text) {
    if (text != "A") throw std::invalid_argument("not a grade: " + text);  // line: own-throw
    return 1;
}

void storeOnThread(int* place) {
    store(place, 2);  // line: thread-store
    std::cout << "stored" << std::endl;
}

void gradeOnThread() {
    std::cout << parseGrade("B") << std::endl;  // line: thread-grade
}

int Main() {
    std::string action = std::getenv("TEST_ACTION") ? std::getenv("TEST_ACTION") : "";
    std::cout << "start" << std::endl;
    Vector<int> numbers(3, 1);
    // A field of a null pointer's record, in the page that is never mapped;
    // neither the compiler nor the undefined behaviour sanitizer sees it.
    auto* nowhere = reinterpret_cast<int*>(std::strtoul("16", nullptr, 10));
    if (action == "vectorindex")
        std::cout << sumFirst(numbers, 5) << std::endl;                   // line: main-vector
    if (action == "nullpointer") store(nowhere, 1);                       // line: main-null
    if (action == "ownerror") checkAge(-4);                               // line: main-error
    if (action == "ownthrow") std::cout << parseGrade("Q") << std::endl;  // line: main-throw
    if (action == "threadcrash") std::thread(storeOnThread, nowhere).join();
    if (action == "threadthrow") std::thread(gradeOnThread).join();
    if (action == "bufferedcrash") {
        std::cout << "buffered\n";
        store(nowhere, 3);
    }
    return 0;
}
