/*
 * randompriv.h - the generators behind random.h, for random.cpp and its tests.
 */
#ifndef SUPPORTLIB_PRIVATE_RANDOMPRIV_H
#define SUPPORTLIB_PRIVATE_RANDOMPRIV_H

#include <array>
#include <cstdint>

namespace random_private {

/// SplitMix64 (Steele, Lea and Flood): a 64-bit counter whose steps are
/// scrambled; it fills the state of the main generator from a seed.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state(seed) {}

    /// The next 64 bits.
    std::uint64_t next();

private:
    std::uint64_t state;
};

/// xoshiro256** 1.0 (Blackman and Vigna): 256 bits of state, a period of
/// 2^256 - 1, 64 bits a step.
class Xoshiro256StarStar {
public:
    /// The state filled with the first four outputs of SplitMix64 from seed.
    explicit Xoshiro256StarStar(std::uint64_t seed);

    /// The given state, which must not be all zeros.
    explicit Xoshiro256StarStar(const std::array<std::uint64_t, 4>& state) : state(state) {}

    /// The next 64 bits.
    std::uint64_t next();

private:
    std::array<std::uint64_t, 4> state;
};

}  // namespace random_private

#endif
