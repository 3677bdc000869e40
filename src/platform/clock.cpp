/*
 * Supplies the millisecond reading, the waits and the date and time texts, from either the
 * machine's clocks or a virtual one. With the virtual clock on, SleepMs adds to virtualNow and
 * returns at once, and NowMs and TimeText derive their answers from that same counter. Otherwise
 * readings come from a steady clock and the texts from local time.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <thread>

#include "platform/internal.h"

namespace platform {

namespace {
bool virtualClock = false;
int64_t virtualNow = 0;  // milliseconds slept since the virtual clock was set
int clockStart = 0;
// Taken during static initialisation, and from the steady clock, so a change of the system's time
// does not disturb readings.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();
const char* const MonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Headless runs live on a fixed day so that everything they write is reproducible.
constexpr int VirtualYear = 2026, VirtualMonth = 6, VirtualDay = 15, VirtualStartHour = 12;

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}
}  // namespace

// Widened to 64 bits before the start is added, so the sum cannot overflow an int: a start of
// 2147483000 and 1000 ms elapsed make 2147484000, which wraps to 352.
int NowMs() {
    int64_t elapsed = virtualNow;
    if (!virtualClock) {
        const auto sinceStart = std::chrono::steady_clock::now() - processStart;
#ifdef __EMSCRIPTEN__
        const std::chrono::duration<double, std::milli> ms = sinceStart;
        elapsed = static_cast<int64_t>(ms.count() + internal::BrowserClockAheadMs());
#else
        elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
#endif
    }
    // A machine left on for weeks passes 2^31 ms: the reading wraps round to 0, never negative.
    return static_cast<int>((static_cast<uint64_t>(elapsed) + static_cast<uint32_t>(clockStart)) %
                            ClockRange);
}

void SleepMs(int ms) {
    if (ms < 0) ms = 0;
    if (virtualClock) {
        virtualNow += ms;
        return;
    }
#ifdef __EMSCRIPTEN__
    internal::BrowserSleep(ms);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#endif
}

std::string DateText() {
    char text[32];
    if (virtualClock) {
        std::snprintf(text, sizeof text, "%02d %s %04d", VirtualDay, MonthNames[VirtualMonth - 1],
                      VirtualYear);
    } else {
        std::tm parts = LocalNow();
        std::snprintf(text, sizeof text, "%02d %s %04d", parts.tm_mday,
                      MonthNames[parts.tm_mon % 12], parts.tm_year + 1900);
    }
    return text;
}

std::string TimeText() {
    char text[32];
    if (virtualClock) {
        const int64_t seconds = virtualNow / 1000;
        // Counted from noon: 3725000 ms slept are 3725 seconds, giving 12 + 1 hours, 62 % 60
        // minutes and 5 seconds, "13:02:05". The hour wraps at 24.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d",
                      static_cast<int>((VirtualStartHour + seconds / 3600) % 24),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    } else {
        std::tm parts = LocalNow();
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.tm_hour, parts.tm_min,
                      parts.tm_sec);
    }
    return text;
}

void UseVirtualClock(bool on) { virtualClock = on; }
void SetVirtualTime(int ms) { virtualNow = ms; }
void SetClockStart(int ms) { clockStart = ms; }

}  // namespace platform
