// The program's one random source: seeded once, each draw a real number in [0, 1). Its sequence
// is fixed by this code, so one seed gives the same stereogram on every machine.
#pragma once

#include <cstdint>

void Randomize(uint32_t seed);
double Random();
