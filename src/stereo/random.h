// The program's random source behind Randomize and Random, seeded once by the shell. A generator
// may also keep a source of its own (base/random_source.h).
#pragma once

#include <cstdint>

#include "base/random_source.h"

extern RandomSource ProgramRandom;
void Randomize(uint32_t seed);
double Random();
