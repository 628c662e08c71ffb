// A snake game for the arrow keys: the snake moves one square at every tick
// of the timer, an arrow key turns it (never straight back), and each red
// square it eats makes it one square longer. It ends when the snake runs
// into the edge or into itself.
//
// When the environment variable SNAKE_STEPS holds a number N, the game ends
// after N steps at the latest, so that it can run unattended; without keys
// (as in the terminal) the snake goes straight on to the right.
#include <cstdlib>
#include <iostream>
#include <string>

#include "gevents.h"
#include "gwindow.h"
#include "queue.h"
#include "vector.h"

namespace {

const int kColumns = 30;
const int kRows = 20;
const int kSquare = 20;
const int kStartLength = 5;
const double kStepMilliseconds = 150;

struct Square {
    int column, row;
};

// The snake's heading: the arrow key that sets it, and its step.
struct Heading {
    int key, dx, dy;
};
const Heading kHeadings[] = {{UP_ARROW_KEY, 0, -1},
                             {DOWN_ARROW_KEY, 0, 1},
                             {LEFT_ARROW_KEY, -1, 0},
                             {RIGHT_ARROW_KEY, 1, 0}};

// The steps to play before the game ends by itself: -1 for as many as it takes.
int stepLimit() {
    const char* limit = std::getenv("SNAKE_STEPS");
    return limit != nullptr ? std::atoi(limit) : -1;
}

class Snake {
public:
    explicit Snake(GWindow& gw) : gw(gw), occupied(kColumns * kRows, false) {
        for (int column = 0; column < kStartLength; ++column) grow({3 + column, kRows / 2});
        placeFood({3 + kStartLength + 4, kRows / 2});
    }

    // An arrow key turns the snake at its next step, unless it points back.
    void steer(const GKeyEvent& key) {
        if (key.getEventType() != KEY_PRESSED) return;
        for (const Heading& candidate : kHeadings) {
            bool back = candidate.dx == -heading.dx && candidate.dy == -heading.dy;
            if (candidate.key == key.getKey() && !back) nextHeading = candidate;
        }
    }

    // One square on; the game is over when the new head leaves the field or
    // lands on the body.
    void step() {
        heading = nextHeading;
        Square next = {head.column + heading.dx, head.row + heading.dy};
        if (next.column < 0 || next.column >= kColumns || next.row < 0 || next.row >= kRows) {
            ending = "the snake hit the wall";
            return;
        }
        bool eats = next.column == food.column && next.row == food.row;
        if (!eats) shrink();
        if (occupied[indexOf(next)]) {
            ending = "the snake bit itself";
            return;
        }
        grow(next);
        if (eats) {
            ++score;
            placeFood(nextFreeSquare());
        }
    }

    bool isOver() const { return !ending.empty(); }

    std::string result() const {
        std::string scored = "Score: " + std::to_string(score);
        return isOver() ? "Game over: " + ending + ". " + scored : scored;
    }

private:
    static int indexOf(Square square) { return square.row * kColumns + square.column; }

    void paint(Square square, const std::string& color) {
        gw.setColor(color);
        gw.fillRect(square.column * kSquare + 1, square.row * kSquare + 1, kSquare - 2,
                    kSquare - 2);
    }

    void grow(Square square) {
        body.enqueue(square);
        occupied[indexOf(square)] = true;
        head = square;
        paint(square, "DARK_GRAY");
    }

    void shrink() {
        Square tail = body.dequeue();
        occupied[indexOf(tail)] = false;
        paint(tail, "WHITE");
    }

    void placeFood(Square square) {
        food = square;
        paint(square, "RED");
    }

    // A free square picked by a fixed sequence, so that every game with the
    // same keys goes the same way.
    Square nextFreeSquare() {
        seed = seed * 1103515245u + 12345u;
        int index = int(seed >> 16) % (kColumns * kRows);
        while (occupied[index]) index = (index + 1) % (kColumns * kRows);
        return {index % kColumns, index / kColumns};
    }

    GWindow& gw;
    Vector<bool> occupied;  // by the body, square by square
    Queue<Square> body;     // from the tail to the head
    Square head{0, 0};
    Square food{0, 0};
    Heading heading = kHeadings[3];
    Heading nextHeading = kHeadings[3];
    unsigned seed = 2024;
    int score = 0;
    std::string ending;  // why the game is over; empty while it goes on
};

}  // namespace

int Main() {
    GWindow gw(kColumns * kSquare, kRows * kSquare);
    gw.setWindowTitle("Snake");
    std::cout << "Steer with the arrow keys in the snake's window; eat the red squares."
              << std::endl;
    Snake snake(gw);
    int stepsLeft = stepLimit();
    startIntervalTimer(kStepMilliseconds);
    while (stepsLeft != 0 && !snake.isOver()) {
        GEvent e;
        waitForEvent(e);
        if (e.getEventClass() == KEY_EVENT) snake.steer(GKeyEvent(e));
        if (e.getEventClass() == TIMER_EVENT) {
            snake.step();
            if (stepsLeft > 0) --stepsLeft;
        }
    }
    stopIntervalTimer();
    gw.repaint();
    std::cout << snake.result() << std::endl;
    return 0;
}
