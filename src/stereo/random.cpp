// Random sources: xoshiro256** seeded through splitmix64, each draw the top 53 bits of the next
// value over 2^53, so the sequence is ours on every machine and library.
#include "stereo/random.h"

#include <cstdint>

RandomSource ProgramRandom;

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

void SeedRandom(RandomSource& source, uint32_t seed) {
    uint64_t x = seed;
    for (uint64_t& word : source.State) word = SplitMix(x);
    source.Seeded = true;
}

double NextRandom(RandomSource& source) {
    if (!source.Seeded) SeedRandom(source, 0);
    uint64_t* s = source.State;
    const uint64_t result = RotateLeft(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 45);
    return static_cast<double>(result >> 11) * 0x1.0p-53;
}

void Randomize(uint32_t seed) {
    SeedRandom(ProgramRandom, seed);
}

double Random() {
    return NextRandom(ProgramRandom);  // a draw before the shell seeds the source runs as seed 0
}
