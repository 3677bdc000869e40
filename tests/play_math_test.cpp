// Play's own sine and cosine: the bits a shard's speed, the jump arc and the overlap test get must
// not depend on the C library, and a float made from them is the correctly rounded value.
#include "platform/play_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Burst angles (a ring's shard at i * 360 / perRing + base degrees, in float radians) where
// one C library or another rounds its sinf or cosf the wrong way; the expected values are the
// true sine or cosine rounded to the nearest float (worked out to 120 bits).
TEST(PlayMathTest, AFloatFromTheResultIsCorrectlyRoundedWhereCLibrariesAreNot) {
    struct Case {
        const char* what;
        float radians;
        bool sine;
        float expected;
    };
    const Case cases[] = {
        {"sin, a desktop library's rounding", 0x1.39e148p+1f, true, 0x1.45ac0cp-1f},
        {"sin, a desktop library's rounding", 0x1.ae0c94p+1f, true, -0x1.bb44b6p-3f},
        {"sin, a desktop library's rounding", 0x1.340406p+3f, true, -0x1.984e6p-3f},
        {"sin, a desktop library's rounding", 0x1.409502p+3f, true, -0x1.1e4e7cp-1f},
        {"cos, a desktop library's rounding", 0x1.d524fep+2f, false, 0x1.000002p-1f},
        {"cos, a desktop library's rounding", 0x1.c4f2a6p+2f, false, 0x1.66dd96p-1f},
        {"cos, a desktop library's rounding", 0x1.4c4f8ap+3f, false, -0x1.25abc8p-1f},
        {"cos, a desktop library's rounding", 0x1.cc355ap+0f, false, -0x1.ccb31cp-3f},
        {"sin, a browser library's rounding", 0x1.3a2246p+3f, true, -0x1.871e04p-2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " at " << std::hexfloat << c.radians);
        const double value =
            c.sine ? platform::PlaySine(c.radians) : platform::PlayCosine(c.radians);
        EXPECT_EQ(static_cast<float>(value), c.expected) << std::hexfloat << value;
    }
}

// Against the long double library over several turns either way, the jump arc's own angles
// among them: within two units in the last place of a double (the reduction's and the series'
// roundings), so no coefficient or part of pi is wrong, and a float made from the result can
// differ from the correctly rounded one only where the true value lies almost exactly halfway
// between two floats.
TEST(PlayMathTest, WithinTwoUnitsInTheLastPlaceOverSeveralTurns) {
    double worst = 0;
    double worstAt = 0;
    auto measure = [&](double x) {
        for (const bool sine : {true, false}) {
            const double ours = sine ? platform::PlaySine(x) : platform::PlayCosine(x);
            const long double truth = sine ? std::sin(static_cast<long double>(x))
                                           : std::cos(static_cast<long double>(x));
            // A unit in the last place of the true value.
            const double ulp = std::max(std::nextafter(std::fabs(static_cast<double>(truth)), 2.0) -
                                            std::fabs(static_cast<double>(truth)),
                                        0x1p-112);
            const double error =
                static_cast<double>(std::fabs(static_cast<long double>(ours) - truth)) / ulp;
            if (error > worst) {
                worst = error;
                worstAt = x;
            }
        }
    };
    for (int step = -400000; step <= 400000; ++step) measure(step * 0.0001234567);
    // The jump arc: 3.5 degrees a frame of the rise.
    constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;
    for (int phase = 0; phase <= 40; ++phase) measure(3.5 * phase * DegreesToRadians);
    // Every quarter turn's edges, where the reduction hands over.
    for (int quarter = -40; quarter <= 40; ++quarter) {
        const double edge = (quarter + 0.5) * 1.5707963267948966;
        measure(std::nextafter(edge, -100.0));
        measure(edge);
        measure(std::nextafter(edge, 100.0));
    }
    EXPECT_LE(worst, 2.0) << "worst at " << std::hexfloat << worstAt;
}

TEST(PlayMathTest, ExactAndOutOfRangeArguments) {
    EXPECT_EQ(platform::PlaySine(0.0), 0.0);
    EXPECT_EQ(platform::PlayCosine(0.0), 1.0);
    EXPECT_EQ(platform::PlaySine(-0.0), 0.0);
    // What a table of Angle values can hold, if something ever spins without end.
    const double far[] = {1e7, -1e7, 1e300, std::numeric_limits<double>::max()};
    for (const double x : far) {
        SCOPED_TRACE(x);
        EXPECT_LE(std::fabs(platform::PlaySine(x)), 1.0);
        EXPECT_LE(std::fabs(platform::PlayCosine(x)), 1.0);
    }
    const double broken[] = {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double x : broken) {
        EXPECT_TRUE(std::isnan(platform::PlaySine(x)));
        EXPECT_TRUE(std::isnan(platform::PlayCosine(x)));
    }
}

}  // namespace
