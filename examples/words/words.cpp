// The word list: a Lexicon read from words.txt beside the program (one word
// a line), asked about words and beginnings of words whatever their case,
// and walked in alphabetical order.
#include <iostream>
#include <string>

#include "lexicon.h"
#include "strlib.h"

int Main() {
    Lexicon words("words.txt");
    std::cout << words.size() << " words" << std::endl;
    for (std::string word : {"Cat", "cab", "DOG"}) {
        std::cout << word << (words.contains(word) ? " is a word" : " is not a word") << std::endl;
    }
    std::cout << "some word begins with \"car\": " << std::boolalpha << words.containsPrefix("car")
              << std::endl;
    std::cout << "words that begin with \"ca\":";
    for (std::string word : words) {
        if (startsWith(word, "ca")) std::cout << " " << word;
    }
    std::cout << std::endl;
    return 0;
}
