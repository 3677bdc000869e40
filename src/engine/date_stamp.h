// Date stamps: the local date and time as one ordered count of seconds in which every month
// counts 31 days. It is the stored form of a score record's time.
#pragma once
#include <cstdint>
#include <string>

// The stamp of the platform's current local date and time.
int64_t DateStamp();
// The stamp of a date text "DD MON YYYY" (MON "JAN" to "DEC") and a time text "HH:MM:SS":
// ((year x 12 + month) x 31 + day) x 86400 + hour x 3600 + minute x 60 + second. A part that
// cannot be read counts as 0.
int64_t StampFromText(const std::string& dateText, const std::string& timeText);
std::string FormatStampDate(int64_t stamp);  // "DD-MM-YYYY"
std::string FormatStampTime(int64_t stamp);  // "HH:MM:SS"
