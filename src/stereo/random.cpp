// The program's one random source: xoshiro256** seeded through splitmix64, each draw the top 53
// bits of the next value over 2^53, so the sequence is ours on every machine and library.
#include "stereo/random.h"

#include <cstdint>

// The generator's four state words; never all zero, since splitmix64 fills them.
static uint64_t State[4];
static bool Seeded = false;

// splitmix64: spreads the 32-bit seed over the 256 bits of state.
static uint64_t SplitMix(uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static uint64_t RotateLeft(uint64_t v, int k) {
    return (v << k) | (v >> (64 - k));
}

void Randomize(uint32_t seed) {
    uint64_t x = seed;
    for (uint64_t& word : State) word = SplitMix(x);
    Seeded = true;
}

double Random() {
    if (!Seeded) Randomize(0);  // a draw before the shell seeds the source runs as seed 0
    const uint64_t result = RotateLeft(State[1] * 5, 7) * 9;
    const uint64_t t = State[1] << 17;
    State[2] ^= State[0];
    State[3] ^= State[1];
    State[1] ^= State[2];
    State[0] ^= State[3];
    State[2] ^= t;
    State[3] = RotateLeft(State[3], 45);
    return static_cast<double>(result >> 11) * 0x1.0p-53;
}
