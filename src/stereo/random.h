// Random sources: each seeded once, each draw a real number in [0, 1). Their sequence is fixed by
// this code, so one seed gives the same stereogram on every machine. The program has one source
// behind Randomize and Random; a generator may also keep a source of its own.
#pragma once

#include <cstdint>

// xoshiro256** state; never all zero once seeded, since splitmix64 fills it.
struct RandomSource {
    uint64_t State[4] = {0, 0, 0, 0};
    bool Seeded = false;
};

void SeedRandom(RandomSource& source, uint32_t seed);
// A draw from a source never seeded runs as seed 0.
double NextRandom(RandomSource& source);

// The program's own source.
extern RandomSource ProgramRandom;
void Randomize(uint32_t seed);
double Random();
