/*
 * Checks the conversion between date and time texts and a single count of seconds, in both
 * directions. A local helper computes the expected count independently, so parsing is compared
 * with plain arithmetic and formatting is fed counts that never went through the parser. Later
 * cases cover malformed text, very large numbers and a stamp taken from the clock, which is
 * switched to virtual time and put back afterwards.
 */
#include "engine/date_stamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/clock.h"

namespace {

// Months and days go in as written, counted from 1, without subtracting 1. Month 12 of 2012
// therefore gives the same month count as month 0 of 2013, 24156, and formatting has to tell day
// 31 and month 12 from a remainder of zero.
int64_t Stamp(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
              int64_t second) {
    return ((year * 12 + month) * 31 + day) * 86400 + hour * 3600 + minute * 60 + second;
}

TEST(DateStampTest, YearEndRoundTrips) {
    const int64_t lastSecond = StampFromText("31 DEC 2012", "23:59:59");
    EXPECT_EQ(lastSecond, Stamp(2012, 12, 31, 23, 59, 59));
    EXPECT_EQ(FormatStampDate(lastSecond), "31-12-2012");
    EXPECT_EQ(FormatStampTime(lastSecond), "23:59:59");

    const int64_t firstSecond = StampFromText("01 JAN 2013", "00:00:00");
    EXPECT_EQ(FormatStampDate(firstSecond), "01-01-2013");
    EXPECT_EQ(FormatStampTime(firstSecond), "00:00:00");
    // With every month 31 days long, the new year is the very next second.
    EXPECT_EQ(firstSecond - lastSecond, 1);
}

// All 372 combinations must survive, including dates such as 31 February that no calendar has.
TEST(DateStampTest, EveryMonthAndDayFormatsBack) {
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
            const int64_t stamp = Stamp(1999, month, day, 7, 8, 9);
            char expected[16];
            std::snprintf(expected, sizeof expected, "%02d-%02d-1999", day, month);
            ASSERT_EQ(FormatStampDate(stamp), expected);
            ASSERT_EQ(FormatStampTime(stamp), "07:08:09");
        }
    }
}

TEST(DateStampTest, TextsToStamps) {
    struct Case {
        const char* date;
        const char* time;
        int64_t stamp;
    };
    // A part that can't be read counts as 0 and leaves the others intact: "-5" loses only the day,
    // "1x" only the hour.
    const Case cases[] = {
        {"05 MAR 2026", "12:34:56", Stamp(2026, 3, 5, 12, 34, 56)},
        {"5 mar 2026", "12:34:56", Stamp(2026, 3, 5, 12, 34, 56)},
        {"  05  MAR 2026 ", " 12:34:56", Stamp(2026, 3, 5, 12, 34, 56)},
        {"05 XYZ 2026", "00:00:00", Stamp(2026, 0, 5, 0, 0, 0)},  // unknown month reads as 0
        {"05 MAR 2026", "12:34", Stamp(2026, 3, 5, 12, 34, 0)},
        {"-5 MAR 2026", "1x:02:03", Stamp(2026, 3, 0, 0, 2, 3)},
        {"05 MAR 99999999999999999999", "12:00:00", Stamp(0, 3, 5, 12, 0, 0)},
        {"", "", 0},
        {"garbage", "\x01\xff", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StampFromText(c.date, c.time), c.stamp) << c.date << " / " << c.time;
    }
}

// The sum is about 3.2e16, well inside 64 bits, but intermediate values need 64-bit arithmetic
// too.
TEST(DateStampTest, LargestReadablePartsDoNotOverflow) {
    const int64_t stamp = StampFromText("999999999 DEC 999999999", "999999999:999999999:999999999");
    EXPECT_EQ(stamp, Stamp(999999999, 12, 999999999, 999999999, 999999999, 999999999));
    EXPECT_EQ(FormatStampTime(0), "00:00:00");
    EXPECT_EQ(FormatStampDate(0), "00-00-0000");
}

TEST(DateStampTest, DateStampReadsThePlatformClock) {
    platform::UseVirtualClock(true);
    platform::SetVirtualTime(3723000);  // 1 h 2 min 3 s after the virtual day's start
    const std::string date = platform::DateText();
    const std::string time = platform::TimeText();
    const int64_t stamp = DateStamp();
    // The clock is global, so it is restored once everything has been read; the checks use only
    // saved values.
    platform::UseVirtualClock(false);
    platform::SetVirtualTime(0);
    EXPECT_EQ(stamp, StampFromText(date, time));
    EXPECT_EQ(FormatStampTime(stamp), time);
    EXPECT_NE(stamp, 0);
}

}  // namespace
