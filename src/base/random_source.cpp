// Random sources: xoshiro256** seeded through splitmix64, each draw the top 53 bits of the next
// value over 2^53, so the sequence is ours on every machine and library.
#include "base/random_source.h"

#include <cstdint>

// splitmix64: spreads the 32-bit seed over the 256 bits of state.
static uint64_t SplitMix(uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void SeedRandom(RandomSource& source, uint32_t seed) {
    uint64_t x = seed;
    for (uint64_t& word : source.State) word = SplitMix(x);
    source.Seeded = true;
}
