// A random source as a value: seeded once, each draw a real number in [0, 1). Its sequence is
// fixed by this code, so one seed gives the same dots on every machine and library. No source
// lives here: the program keeps its own (stereo/random.h), and the stereogram engine makes one
// a row.
#pragma once

#include <cstdint>

// xoshiro256** state; never all zero once seeded, since splitmix64 fills it.
struct RandomSource {
    uint64_t State[4] = {0, 0, 0, 0};
    bool Seeded = false;
};

void SeedRandom(RandomSource& source, uint32_t seed);

// The next 64 bits of a source, which must be seeded: the step every draw is made of, here in the
// header so that the engines that draw a dot a pixel have it inline.
inline uint64_t NextRandomBits(RandomSource& source) {
    const auto rotateLeft = [](uint64_t v, int k) { return (v << k) | (v >> (64 - k)); };
    uint64_t* s = source.State;
    const uint64_t result = rotateLeft(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotateLeft(s[3], 45);
    return result;
}

// The draw that 64 bits make: their top 53 as a real number in [0, 1).
inline double RandomDrawOf(uint64_t bits) {
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

// A draw: the next 64 bits of a source as a real number in [0, 1). A draw from a source never
// seeded runs as seed 0.
inline double NextRandom(RandomSource& source) {
    if (!source.Seeded) SeedRandom(source, 0);
    return RandomDrawOf(NextRandomBits(source));
}
