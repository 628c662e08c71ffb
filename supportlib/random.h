// random.h - random numbers that a grader can repeat.
/**
 * @addtogroup random
 *
 * Every range is checked, and every value in it is equally likely:
 *
 *     int die = randomInteger(1, 6);           // 1, 2, 3, 4, 5 or 6
 *     double x = randomReal(0, 1);             // 0 <= x < 1
 *     if (randomChance(0.25)) cout << "a quarter of the time" << endl;
 *     randomInteger(6, 1);                     // error: "randomInteger: low (6) is greater than
 * high (1)"
 *
 * The numbers come from one generator, xoshiro256** (Blackman and Vigna),
 * whose 256 bits of state are filled from a 64-bit seed by SplitMix64; the
 * ranges are made from its output by integer arithmetic alone, so one seed
 * gives the same numbers on every machine, compiler and standard library.
 * When the environment variable RANDOM_SEED holds a whole number (42, -7),
 * that is the seed, so that every run of a program gives the same numbers:
 *
 *     RANDOM_SEED=42 NOCONSOLE= ./dice
 *
 * Without it, the seed is different at every run. setRandomSeed(seed) starts
 * the numbers of seed again from inside the program. A RANDOM_SEED that is
 * not a whole number ends the program at its first random number with the
 * error "RANDOM_SEED: not a whole number: " and the text.
 *
 * The numbers are for the thread that runs Main; two threads must not draw
 * at the same time.
 *
 * @{
 */
#ifndef SUPPORTLIB_RANDOM_H
#define SUPPORTLIB_RANDOM_H

/// An integer from low to high, both included, every one equally likely.
/// Calls error("randomInteger: low (L) is greater than high (H)") when low > high.
int randomInteger(int low, int high);

/// A real number that is at least low and less than high, spread evenly.
/// Calls error("randomReal: low and high must be finite numbers") for an
/// infinity or a NaN, and error("randomReal: low (L) is not less than high (H)")
/// when low >= high.
double randomReal(double low, double high);

/// True with the probability p: randomChance(0.3) is true three times in ten.
/// Calls error("randomChance: the probability (P) is not from 0 to 1") unless
/// 0 <= p <= 1.
bool randomChance(double p);

/// Starts the numbers again from seed: the same seed gives the same numbers,
/// as RANDOM_SEED does.
void setRandomSeed(long long seed);
/// @}

#endif
