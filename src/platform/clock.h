// Milliseconds, sleeping and the local date and time. Headless runs use a virtual clock
// that only moves when something sleeps, so every wait must go through SleepMs.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Milliseconds since the program started (plus the clock's start, below), as a count from 0 to
// 2^31 - 1 that wraps round to 0 every 24.8 days: a reading is never negative, but a later one
// may be smaller. Take differences and sums of readings only through ClockDiff and ClockAdd.
int NowMs();
void SleepMs(int ms);
std::string DateText();  // "DD MON YYYY", e.g. "05 MAR 2026"
std::string TimeText();  // "HH:MM:SS"

// Virtual clock controls (headless): the date and time texts follow the virtual clock.
void UseVirtualClock(bool on);
void SetVirtualTime(int ms);

// What NowMs reads at the program's start (0 unless set), for runs that must cross the wrap
// soon. The date and time texts do not move with it.
void SetClockStart(int ms);

constexpr uint32_t ClockRange = 0x80000000u;  // readings are 0 to ClockRange - 1

// `later` - `earlier` across a wrap: the shortest way round, from -2^30 to 2^30 - 1 ms.
inline int ClockDiff(int later, int earlier) {
    const uint32_t ahead =
        (static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier)) % ClockRange;
    constexpr uint32_t half = ClockRange / 2;
    return ahead < half ? static_cast<int>(ahead)
                        : static_cast<int>(ahead - half) - static_cast<int>(half);
}

// The reading `ms` after `reading` (before it, for a negative `ms`), wrapped into the range.
inline int ClockAdd(int reading, int ms) {
    return static_cast<int>((static_cast<uint32_t>(reading) + static_cast<uint32_t>(ms)) %
                            ClockRange);
}

}  // namespace platform
