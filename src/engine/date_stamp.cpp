/*
 * Packs a date and time into one integer that grows with time, and unpacks it again for display.
 * StampFromText splits both texts into parts, reads each as a number or month name, and combines
 * them; DateStamp feeds it the platform's current texts. Every month counts as 31 days, so stamps
 * sort correctly, but their difference across a month's end is not the true elapsed time. The two
 * format functions undo the same arithmetic and must change together with it.
 */
#include "engine/date_stamp.h"

#include <cstdio>
#include <vector>

#include "platform/clock.h"

namespace {

const char* const MonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Parts are split at any run of the separator or spaces, so stray spacing still reads.
std::vector<std::string> SplitParts(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator || c == ' ' || c == '\t') {
            // Empty parts are skipped, so a doubled space does not shift the parts after it to a
            // wrong index.
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// All digits and at most 9 of them (so no part can overflow the stamp), else 0.
int64_t PartNumber(const std::vector<std::string>& parts, size_t index) {
    // A missing part counts as 0, so a short text still gives a stamp.
    if (index >= parts.size()) return 0;
    const std::string& part = parts[index];
    if (part.size() > 9) return 0;
    int64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Gives 1 to 12, in either letter case, or 0 for a missing or unknown name. Only the exact
// three-letter forms match.
int64_t PartMonth(const std::vector<std::string>& parts, size_t index) {
    if (index >= parts.size()) return 0;
    std::string name = parts[index];
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (int month = 0; month < 12; ++month) {
        if (name == MonthNames[month]) return month + 1;
    }
    return 0;
}

}  // namespace

int64_t DateStamp() { return StampFromText(platform::DateText(), platform::TimeText()); }

int64_t StampFromText(const std::string& dateText, const std::string& timeText) {
    const std::vector<std::string> date = SplitParts(dateText, ' ');
    const std::vector<std::string> time = SplitParts(timeText, ':');
    const int64_t day = PartNumber(date, 0);
    const int64_t month = PartMonth(date, 1);
    const int64_t year = PartNumber(date, 2);
    const int64_t hour = PartNumber(time, 0);
    const int64_t minute = PartNumber(time, 1);
    const int64_t second = PartNumber(time, 2);
    // For 1 JAN 2024 the day count is (2024 * 12 + 1) * 31 + 1 = 752960.
    return ((year * 12 + month) * 31 + day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::string FormatStampDate(int64_t stamp) {
    const int64_t days = stamp / 86400;
    // Days and months count from 1, so 1 is taken off before dividing and put back after; without
    // it day 31 would read as day 0 of the next month. From 752960: day 1, then 24289 months,
    // which give month 1 and year 2024. A stamp of 0 prints as 00-00-0000.
    const int64_t day = (days - 1) % 31 + 1;
    const int64_t months = (days - 1) / 31;
    const int64_t month = (months - 1) % 12 + 1;
    const int64_t year = (months - 1) / 12;
    char text[80];
    std::snprintf(text, sizeof text, "%02lld-%02lld-%04lld", static_cast<long long>(day),
                  static_cast<long long>(month), static_cast<long long>(year));
    return text;
}

std::string FormatStampTime(int64_t stamp) {
    char text[80];
    // The date part is a whole multiple of 86400, so the remainders drop it: 3725 seconds into a
    // day gives 01:02:05.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld",
                  static_cast<long long>(stamp / 3600 % 24),
                  static_cast<long long>(stamp / 60 % 60), static_cast<long long>(stamp % 60));
    return text;
}
