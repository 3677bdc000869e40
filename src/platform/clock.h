// Milliseconds, sleeping and the local date and time. Headless runs use a virtual clock
// that only moves when something sleeps, so every wait must go through SleepMs.
#pragma once
#include <string>

namespace platform {

int NowMs();
void SleepMs(int ms);
std::string DateText();  // "DD MON YYYY", e.g. "05 MAR 2026"
std::string TimeText();  // "HH:MM:SS"

// Virtual clock controls (headless): the date and time texts follow the virtual clock.
void UseVirtualClock(bool on);
void SetVirtualTime(int ms);

}  // namespace platform
