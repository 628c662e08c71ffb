#include "random.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "error.h"
#include "private/randompriv.h"
#include "strlib.h"

namespace random_private {

std::uint64_t SplitMix64::next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

Xoshiro256StarStar::Xoshiro256StarStar(std::uint64_t seed) {
    SplitMix64 filler(seed);
    for (std::uint64_t& word : state) word = filler.next();
}

namespace {

std::uint64_t rotateLeft(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

}  // namespace

std::uint64_t Xoshiro256StarStar::next() {
    std::uint64_t result = rotateLeft(state[1] * 5, 7) * 9;
    std::uint64_t shifted = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= shifted;
    state[3] = rotateLeft(state[3], 45);
    return result;
}

}  // namespace random_private

namespace {

using random_private::Xoshiro256StarStar;

/// The one generator, seeded at its first use; used by the thread that runs
/// Main only. Made at first use so that objects at file scope may draw.
struct Source {
    Xoshiro256StarStar generator{0};
    bool seeded = false;
};

Source& source() {
    static Source theSource;
    return theSource;
}

// RANDOM_SEED's whole number, or a seed from the system's entropy and the
// clock when the variable is not set.
std::uint64_t startingSeed() {
    const char* text = std::getenv("RANDOM_SEED");
    if (text == nullptr) {
        std::random_device entropy;
        auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        return (std::uint64_t(entropy()) << 32 | entropy()) ^ std::uint64_t(ticks);
    }
    long long seed = 0;
    const char* end = text + std::strlen(text);
    auto [last, status] = std::from_chars(text, end, seed);
    if (status != std::errc() || last != end) {
        error(std::string("RANDOM_SEED: not a whole number: ") + text);
    }
    return std::uint64_t(seed);
}

Xoshiro256StarStar& generator() {
    Source& current = source();
    if (!current.seeded) {
        current.generator = Xoshiro256StarStar(startingSeed());
        current.seeded = true;
    }
    return current.generator;
}

constexpr std::uint64_t kLow32 = 0xffffffff;

// A number from 0 to range - 1 (range from 1 to 2^32): Lemire's multiply and
// shift of 32 random bits, dropping the (2^32 - range) mod range products
// whose low half is smallest, so that every value has as many of the 2^32
// bit patterns behind it. The remainder is worked out only in the rare case
// that a product may be dropped.
std::uint64_t below(std::uint64_t range) {
    Xoshiro256StarStar& bits = generator();
    std::uint64_t product = (bits.next() >> 32) * range;
    if ((product & kLow32) < range) {
        std::uint64_t dropped = ((kLow32 + 1) - range) % range;
        while ((product & kLow32) < dropped) product = (bits.next() >> 32) * range;
    }
    return product >> 32;
}

// 53 random bits as a double from 0 up to but not including 1.
double unitReal() { return double(generator().next() >> 11) * 0x1.0p-53; }

// low + fraction * (high - low), by halves when the width overflows.
double between(double low, double high, double fraction) {
    double width = high - low;
    if (std::isfinite(width)) return low + fraction * width;
    return 2 * (low / 2 + fraction * (high / 2 - low / 2));
}

}  // namespace

int randomInteger(int low, int high) {
    if (low > high) {
        error("randomInteger: low (" + integerToString(low) + ") is greater than high (" +
              integerToString(high) + ")");
    }
    std::uint64_t range = std::uint64_t(std::int64_t(high) - low) + 1;
    return int(low + std::int64_t(below(range)));
}

// A result that rounds up to high is drawn again, so high itself never comes.
double randomReal(double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high)) {
        error("randomReal: low and high must be finite numbers");
    }
    if (!(low < high)) {
        error("randomReal: low (" + realToString(low) + ") is not less than high (" +
              realToString(high) + ")");
    }
    double result = between(low, high, unitReal());
    while (result >= high) result = between(low, high, unitReal());
    return result;
}

bool randomChance(double p) {
    if (!(p >= 0 && p <= 1)) {
        error("randomChance: the probability (" + realToString(p) + ") is not from 0 to 1");
    }
    return unitReal() < p;
}

void setRandomSeed(long long seed) {
    source().generator = Xoshiro256StarStar(std::uint64_t(seed));
    source().seeded = true;
}
