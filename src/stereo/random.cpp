// The program's random source.
#include "stereo/random.h"

#include <cstdint>

#include "base/random_source.h"

RandomSource ProgramRandom;

void Randomize(uint32_t seed) {
    SeedRandom(ProgramRandom, seed);
}

double Random() {
    return NextRandom(ProgramRandom);  // a draw before the shell seeds the source runs as seed 0
}
