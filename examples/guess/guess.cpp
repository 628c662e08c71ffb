// A guessing game: the program thinks of a number from 1 to 100 and says
// "Higher." or "Lower." after each guess, until it is found; then it asks
// whether to play again. The player's name comes from the command line, the
// guesses from readInteger, which asks again after anything but an integer.
// The seed is fixed, so that every run thinks of the same numbers (the
// environment variable RANDOM_SEED does the same without setRandomSeed).
#include <iostream>
#include <string>

#include "commandline.h"
#include "input.h"
#include "random.h"
#include "set.h"
#include "vector.h"

// One round; the number of guesses it took.
int playRound() {
    int secret = randomInteger(1, 100);
    Set<int> guessed;
    while (true) {
        int guess = readInteger("Your guess: ");
        if (guessed.contains(guess)) {
            std::cout << "You tried " << guess << " already." << std::endl;
        } else if (guess != secret) {
            std::cout << (guess < secret ? "Higher." : "Lower.") << std::endl;
        }
        guessed.add(guess);
        if (guess == secret) return guessed.size();
    }
}

int Main() {
    setRandomSeed(2024);
    Vector<std::string> arguments = commandLineArguments();
    std::string name = arguments.isEmpty() ? "player" : arguments[0];
    std::cout << "Hello, " << name << "! I am thinking of a number from 1 to 100." << std::endl;
    Vector<int> rounds;
    do {
        rounds.add(playRound());
        std::cout << "Found in " << rounds[rounds.size() - 1] << " guesses." << std::endl;
    } while (readYesOrNo("Play again? "));
    std::cout << "Guesses per round: " << rounds << std::endl;
    return 0;
}
