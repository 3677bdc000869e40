#include "platform/play_math.h"

#include <cmath>

namespace platform {

namespace {

// pi / 2 in three parts: the first two end in zero bits, so a quarter-turn count times them is
// exact and the argument's reduction loses nothing that matters.
constexpr double HalfPiHigh = 0x1.921fb544p+0;
constexpr double HalfPiMiddle = 0x1.0b4611a6p-34;
constexpr double HalfPiLow = 0x1.3198a2e037073p-69;
constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
// Beyond this a count of quarter turns times the high part may no longer be exact; play never
// comes near (its angles are a few turns at most).
constexpr double MostRadians = 0x1p20;
constexpr double TwoPi = 0x1.921fb54442d18p+2;

// Taylor series on [-pi/4, pi/4]: the terms after x and after 1 - x^2/2, their coefficients
// +-1/n! correctly rounded; what is left out is below 2^-70 there.
constexpr double SineTerms[] = {
    -0x1.5555555555555p-3,  0x1.1111111111111p-7,   -0x1.a01a01a01a01ap-13,
    0x1.71de3a556c734p-19,  -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33,
    -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,  -0x1.2f49b46814157p-57};  // 1/3! .. 1/19!
constexpr double CosineTerms[] = {
    0x1.5555555555555p-5,   -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16,
    -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29,  -0x1.93974a8c07c9dp-37,
    0x1.ae7f3e733b81fp-45,  -0x1.6827863b97d97p-53, 0x1.e542ba4020225p-62};  // 1/4! .. 1/20!

// terms[0] + z * (terms[1] + z * (...)), innermost first.
double Series(const double (&terms)[9], double z) {
    double sum = terms[8];
    for (int i = 7; i >= 0; --i) sum = terms[i] + z * sum;
    return sum;
}

double SineNear(double r) {
    const double z = r * r;
    return r + r * z * Series(SineTerms, z);
}

double CosineNear(double r) {
    const double z = r * r;
    // 1 - z/2 rounded, and what that rounding lost added back with the small terms.
    const double half = 0.5 * z;
    const double rounded = 1.0 - half;
    return rounded + (((1.0 - rounded) - half) + z * z * Series(CosineTerms, z));
}

// The angle as a count of quarter turns and what is left, in [-pi/4, pi/4] (a hair beyond).
double Reduce(double radians, int& quarter) {
    if (!(std::fabs(radians) < MostRadians)) radians = std::fmod(radians, TwoPi);
    const double turns = std::floor(radians * TwoOverPi + 0.5);
    quarter = static_cast<int>(static_cast<long long>(turns) & 3);
    return ((radians - turns * HalfPiHigh) - turns * HalfPiMiddle) - turns * HalfPiLow;
}

}  // namespace

double PlaySine(double radians) {
    if (!std::isfinite(radians)) return radians - radians;
    int quarter = 0;
    const double r = Reduce(radians, quarter);
    switch (quarter) {
        case 0: return SineNear(r);
        case 1: return CosineNear(r);
        case 2: return -SineNear(r);
        default: return -CosineNear(r);
    }
}

double PlayCosine(double radians) {
    if (!std::isfinite(radians)) return radians - radians;
    int quarter = 0;
    const double r = Reduce(radians, quarter);
    switch (quarter) {
        case 0: return CosineNear(r);
        case 1: return -SineNear(r);
        case 2: return -CosineNear(r);
        default: return SineNear(r);
    }
}

}  // namespace platform
