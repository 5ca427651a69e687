/*
 * Writes and reads UTC timestamps in the fixed form YYYY-MM-DDTHH:MM:SSZ. Formatting floors the
 * time to whole seconds and splits it into a calendar day and a time of day with the chrono types.
 * Parsing checks the length, separators and digits by position, then validates the date and clock
 * fields and the representable range before building the time point.
 */
#include "ZandleCore/Runtime/IsoDate.h"

#include <cstdio>

namespace zandle {
namespace {

using namespace std::chrono;

// Reads exactly `count` decimal digits starting at `at`; any non-digit fails. The caller has
// already checked the length, so every index lies inside `text`.
bool readDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

Date wholeSeconds(Date date) {
    return floor<seconds>(date);
}

std::string formatIsoDate(Date date) {
    const auto secs = floor<seconds>(date);
    // Flooring rather than truncating keeps a date before 1970 in the right day, with a time of
    // day that is never negative.
    const auto days = floor<std::chrono::days>(secs);
    const year_month_day ymd{days};
    const hh_mm_ss<seconds> time{secs - days};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long long>(time.hours().count()),
                  static_cast<long long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return buffer;
}

std::optional<Date> parseIsoDate(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM:SSZ; the separator may also be a lower-case "t" or "z" per RFC 3339.
    if (text.size() != 20) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' ||
        text[16] != ':' || (text[19] != 'Z' && text[19] != 'z'))
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!readDigits(text, 0, 4, y) || !readDigits(text, 5, 2, mo) || !readDigits(text, 8, 2, d) ||
        !readDigits(text, 11, 2, h) || !readDigits(text, 14, 2, mi) || !readDigits(text, 17, 2, s))
        return std::nullopt;
    // ok() rejects impossible dates such as 2023-02-29 or month 13.
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Seconds above 59 are rejected, so a leap second written as 23:59:60 does not read.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
    const sys_seconds at = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
    // Date counts nanoseconds in 64 bits (about the years 1678 to 2261); a date outside that
    // range would overflow, so it is not a readable date.
    if (at < ceil<seconds>(Date::min()) || at > floor<seconds>(Date::max())) return std::nullopt;
    return Date{at};
}

}  // namespace zandle
