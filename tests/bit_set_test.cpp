/*
 * Checks reading and replacing single bits of a 32-bit integer, at positions counted from 1. The
 * two functions treat odd positions differently: TestBit wraps them modulo 32, while SetBit
 * returns its input unchanged outside 1..30. The last test feeds the result of one into the other.
 */
#include "scores/bit_set.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(BitSetTest, TestBitReadsBitNMinusOneModulo32) {
    struct Case {
        int bits, n, expected;
    };
    const Case cases[] = {
        {4, 3, 1},           {4, 2, 0},   {1, 1, 1}, {0, 1, 0}, {INT32_MIN, 32, 1},  // the sign bit
        {INT32_MIN, 31, 0},  {4, 35, 1},   // 35 wraps to position 2
        {1, 33, 1},          {-1, 0, 1},   // n = 0 is position 31
        {INT32_MAX, 0, 0},   {2, -30, 1},  // -31 mod 32 = 1
        {0x40000000, 31, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestBit(c.bits, c.n), c.expected) << "bits " << c.bits << " n " << c.n;
    }
}

TEST(BitSetTest, SetBitReplacesOneBitAndLeavesTheRest) {
    struct Case {
        int bits, n, value, expected;
    };
    // Position n weighs 1 << (n - 1), so clearing position 1 of 5 leaves 4, and position 30 is
    // 0x20000000.
    const Case cases[] = {
        {0, 1, 1, 1},           {5, 1, 0, 4},
        {4, 3, 1, 4},                                      // already set
        {0, 30, 1, 0x20000000}, {-1, 30, 0, ~0x20000000},  // the sign bit is left alone
        {0, 2, 7, 2},                                      // any nonzero value sets
        {5, 31, 1, 5},                                     // outside 1..30: unchanged
        {5, 0, 1, 5},           {5, -4, 0, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetBit(c.bits, c.n, c.value), c.expected)
            << "bits " << c.bits << " n " << c.n << " value " << c.value;
    }
}

TEST(BitSetTest, SetThenTestAgreeForEveryPosition) {
    for (int n = 1; n <= 30; ++n) {
        const int set = SetBit(0, n, 1);
        // Reading on to 32 shows that nothing spills into the two positions SetBit does not write.
        for (int m = 1; m <= 32; ++m) EXPECT_EQ(TestBit(set, m), m == n ? 1 : 0) << n << " " << m;
        EXPECT_EQ(SetBit(set, n, 0), 0);
    }
}

}  // namespace
