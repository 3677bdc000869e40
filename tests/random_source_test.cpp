/*
 * Checks the game's random generator against a second implementation written here in 64-bit
 * arithmetic. Each comparison starts both from the same state, makes one draw on each side and
 * requires equal results; several also compare the states, so a draw that used too many or too few
 * steps shows up. The generator keeps its state in the global RandomState, which is why the
 * fixture resets it before each test and the tests seed it again before each sequence they
 * compare.
 */
#include "engine/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A plain 64-bit Park-Miller step, independent of the Schrage form the game uses.
int64_t ReferenceStep(int64_t state) { return state * 48271 % 2147483647; }

// The double the game should make from the two states that follow `state`.
double ReferenceDouble(int64_t& state) {
    // The first step supplies the high part and the second the low part, so swapping them changes
    // the result. The masks keep 27 and 26 bits, and dividing the low part by 2^27 leaves it below
    // 4, exactly the gap the high mask clears. The 53 bits fit a double without rounding, and the
    // largest result is 1 - 2^-53, never 1.
    state = ReferenceStep(state);
    const int64_t hi = state & 0x1FFFFFFC;
    state = ReferenceStep(state);
    const int64_t lo = state & 0x1FFFFFF8;
    return (static_cast<double>(hi) + static_cast<double>(lo) / 134217728.0) / 536870912.0;
}

class RandomSourceTest : public ::testing::Test {
  protected:
    // RandomState outlives a single test, so without this a test would start from wherever the
    // previous one stopped.
    void SetUp() override { ResetRandomSource(); }
};

TEST_F(RandomSourceTest, StartsAt4660) {
    // SetUp has already reset the state; moving it away first makes the check depend on the call
    // below.
    RandomState = 99;
    ResetRandomSource();
    EXPECT_EQ(RandomState, 4660);
}

TEST_F(RandomSourceTest, SeedingFoldsBadSeedsTo4660AndMasksTheSignBit) {
    struct Case {
        int32_t seed;
        int32_t state;
    };
    // States 0 and 2147483647 are both 0 modulo 2147483647, so multiplying would stay at zero
    // forever; seeds that mask to either must become 4660.
    const Case cases[] = {
        {0, 4660},
        {2147483647, 4660},
        {-1, 4660},  // masks to 2147483647
        {1, 1},
        {-2, 2147483646},
        {INT32_MIN, 4660},  // masks to 0
        {INT32_MIN + 5, 5},
        {123456789, 123456789},
    };
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        EXPECT_EQ(RandomState, c.state) << "seed " << c.seed;
    }
}

TEST_F(RandomSourceTest, StepsMatchThe64BitReferenceIncludingTheFoldBack) {
    // Seed 1 gives 48271 after one step; 44488 and above exercise the subtraction term; the
    // largest states give a negative intermediate that must be folded back.
    const int32_t seeds[] = {1, 44487, 44488, 1000000, 2147483646, 2147483600, 4660, -12345};
    for (int32_t seed : seeds) {
        SeedRandom(seed);
        // Starts from the stored state, not the seed, because seeding may change it: -12345 is
        // masked to 2147471303.
        int64_t reference = RandomState;
        for (int draw = 0; draw < 200; ++draw) {
            const double expected = ReferenceDouble(reference);
            ASSERT_EQ(RandomDouble(), expected) << "seed " << seed << " draw " << draw;
            // The double drops some bits of each state, so equal doubles alone would not prove
            // equal states.
            ASSERT_EQ(RandomState, reference) << "seed " << seed << " draw " << draw;
        }
    }
    SeedRandom(1);
    RandomDouble();
    EXPECT_EQ(RandomState, ReferenceStep(48271));
}

TEST_F(RandomSourceTest, FirstValuesAfterASeedAreBitExact) {
    SeedRandom(1);
    // 48271 & 0x1FFFFFFC = 48268; the second state 48271^2 mod (2^31 - 1) = 182605794.
    const double expected = (48268.0 + (182605794 & 0x1FFFFFF8) / 134217728.0) / 536870912.0;
    EXPECT_EQ(RandomDouble(), expected);
    EXPECT_EQ(RandomState, 182605794);
}

TEST_F(RandomSourceTest, RandomIntMatchesReferenceInBothBoundOrders) {
    struct Case {
        int32_t min, max;
    };
    // The extreme pair spans more than 32 bits: it must neither overflow nor leave its bounds.
    const Case cases[] = {{1, 80},
                          {80, 1},
                          {-3, 3},
                          {3, -3},
                          {0, 1},
                          {1, 0},
                          {1, 1000000},
                          {INT32_MIN, INT32_MAX},
                          {INT32_MAX, INT32_MIN}};
    int32_t seed = 1;
    for (const Case& c : cases) {
        SeedRandom(seed++ * 1009);
        int64_t reference = RandomState;
        const int32_t low = c.min < c.max ? c.min : c.max;
        const int32_t high = c.min < c.max ? c.max : c.min;
        for (int draw = 0; draw < 500; ++draw) {
            const double r = ReferenceDouble(reference);
            // Widened before subtracting: the full int32_t range gives a count of 4294967296,
            // which 32 bits cannot hold.
            const int64_t count = static_cast<int64_t>(high) - low + 1;
            // The offset is truncated before the low bound is added, so negative bounds are not
            // skewed: for -3..3 the count is 7, and r = 0.5 gives 3.5, cut to 3, hence 0.
            const int64_t expected = low + static_cast<int64_t>(r * static_cast<double>(count));
            const int32_t value = RandomInt(c.min, c.max);
            ASSERT_EQ(value, expected) << c.min << ".." << c.max << " draw " << draw;
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
            ASSERT_EQ(RandomState, reference) << "two steps per call";
        }
    }
}

TEST_F(RandomSourceTest, RandomIntReachesBothBoundsAndEqualBoundsStillAdvance) {
    SeedRandom(77);
    bool seen[4] = {};  // values 1..3, drawn with the larger bound first
    for (int draw = 0; draw < 300; ++draw) {
        const int32_t value = RandomInt(3, 1);
        // These must stay assertions that end the test, since the value indexes seen[4] just
        // below.
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 3);
        seen[value] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);

    SeedRandom(77);
    int64_t reference = RandomState;
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(RandomInt(1, 1), 1);
    // Called only to advance the reference: two draws with equal bounds must still use four steps.
    ReferenceDouble(reference);
    ReferenceDouble(reference);
    EXPECT_EQ(RandomState, reference);
}

TEST_F(RandomSourceTest, RandomRangeStaysInsideAndNeverReachesTheUpperBound) {
    SeedRandom(31337);
    for (int draw = 0; draw < 20000; ++draw) {
        const double up = RandomRange(0.5, 1.0);
        ASSERT_GE(up, 0.5);
        ASSERT_LT(up, 1.0);
        const double down = RandomRange(1.0, 0.0);
        ASSERT_GE(down, 0.0);
        ASSERT_LT(down, 1.0);
    }
    // Reversed bounds map the same draw from the smaller bound.
    SeedRandom(9);
    const double forward = RandomRange(2.0, 6.0);
    SeedRandom(9);
    EXPECT_EQ(RandomRange(6.0, 2.0), forward);
    SeedRandom(9);
    // An empty range must return the bound itself.
    EXPECT_EQ(RandomRange(4.0, 4.0), 4.0);
}

TEST_F(RandomSourceTest, SameSeedSameSequence) {
    std::vector<int32_t> first, second;
    SeedRandom(2 * 67 + 3 * 3);
    for (int i = 0; i < 100; ++i) first.push_back(RandomInt(1, 1000));
    SeedRandom(2 * 67 + 3 * 3);
    for (int i = 0; i < 100; ++i) second.push_back(RandomInt(1, 1000));
    EXPECT_EQ(first, second);
}

// Skipping steps lands where drawing them would, from any state (the largest included).
TEST_F(RandomSourceTest, SkippedStepsLandWhereDrawnStepsDo) {
    for (const int32_t seed : {1, 4660, 2147483646, 123456789}) {
        for (const int draws : {0, 1, 2, 7, 1000, 80008}) {
            SeedRandom(seed);
            for (int i = 0; i < draws; ++i) RandomInt(1, 5);
            const int32_t drawn = RandomState;
            SeedRandom(seed);
            // Each RandomInt takes two steps, so 7 draws match 14 skipped steps; zero draws must
            // leave the seeded state untouched.
            SkipRandomSteps(2LL * draws);
            EXPECT_EQ(RandomState, drawn) << seed << " " << draws;
        }
    }
}

}  // namespace
