// The one shared random generator. Levels are built from its exact sequence, so every operation
// here is exact integer or exactly representable double arithmetic.
#pragma once
#include <cstdint>

// After any seeding or step the state lies in 1 .. 2147483646.
extern int32_t RandomState;

void ResetRandomSource();  // back to the start-up state 4660

void SeedRandom(int32_t seed);
double RandomDouble();                        // [0, 1), two steps
double RandomRange(double min, double max);   // bounds in either order
int32_t RandomInt(int32_t min, int32_t max);  // both bounds included, in either order
// The state `steps` steps on (each RandomDouble, RandomRange or RandomInt is two), in a few
// multiplications: for draws whose values nothing uses.
void SkipRandomSteps(int64_t steps);
