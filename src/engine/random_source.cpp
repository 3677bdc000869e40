#include "engine/random_source.h"

namespace {

constexpr int32_t StartState = 4660;
constexpr int32_t Modulus = 2147483647;
constexpr int32_t Multiplier = 48271;
// Schrage's decomposition of the modulus: Modulus = Multiplier * Quotient + Remainder.
constexpr int32_t Quotient = 44488;
constexpr int32_t Remainder = 3399;
static_assert(static_cast<int64_t>(Multiplier) * Quotient + Remainder == Modulus,
              "Schrage constants must split the modulus");

// One Park-Miller step; no intermediate leaves 32 bits.
int32_t StepRandom() {
    int32_t next = Multiplier * (RandomState % Quotient) - Remainder * (RandomState / Quotient);
    if (next < 0) next += Modulus;
    RandomState = next;
    return next;
}

}  // namespace

int32_t RandomState = StartState;

void ResetRandomSource() { RandomState = StartState; }

void SeedRandom(int32_t seed) {
    // Negative seeds are folded by masking the sign bit, not by taking an absolute value.
    int32_t state = static_cast<int32_t>(static_cast<uint32_t>(seed) & 0x7FFFFFFFu);
    if (state == 0 || state == Modulus) state = StartState;
    RandomState = state;
}

double RandomDouble() {
    const int32_t hi = StepRandom() & 0x1FFFFFFC;
    const int32_t lo = StepRandom() & 0x1FFFFFF8;
    return (hi + lo / 134217728.0) / 536870912.0;
}

double RandomRange(double min, double max) {
    const double r = RandomDouble();
    if (max > min) return min + r * (max - min);
    return max + r * (min - max);
}

void SkipRandomSteps(int64_t steps) {
    // Each step multiplies the state by Multiplier modulo the prime Modulus, so n steps multiply
    // it by Multiplier^n: squared and multiplied in 64 bits, where no product overflows.
    uint64_t factor = 1, power = Multiplier;
    for (; steps > 0; steps >>= 1) {
        if (steps & 1) factor = factor * power % Modulus;
        power = power * power % Modulus;
    }
    RandomState = static_cast<int32_t>(static_cast<uint64_t>(RandomState) * factor % Modulus);
}

int32_t RandomInt(int32_t min, int32_t max) {
    const double r = RandomDouble();
    // 64 bits: the span of two extreme bounds does not fit in 32.
    const int64_t range = static_cast<int64_t>(max) - min;
    int64_t result;
    if (range > 0) {
        result = min + static_cast<int64_t>(r * static_cast<double>(range + 1));
    } else {
        result = max + static_cast<int64_t>(r * static_cast<double>(1 - range));
    }
    return static_cast<int32_t>(result);
}
