/*
 * Converts timestamps between calendar fields, whole seconds and fractional days counted from
 * 30/12/1899, and writes and parses their fixed texts. Both directions go through a day number:
 * ToSeconds gets it from DaysFromCivil, FromSeconds turns it back with CivilFromDays, and the
 * serial functions build on these two. Text is produced by WriteDateTime, which AppendDateTime and
 * FormatDateTime wrap. Converters and writers take the fields unchecked, while the two parsers
 * validate before they return a value.
 */
#include "common/date_time.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "common/file_system.h"

namespace kvo {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so that the leap day comes last: January and February belong
    // to the year before.
    y -= m <= 2;
    // Division rounds toward zero, so a negative year is shifted first to get the floor: y = -1
    // gives era -1 and yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0 to February = 11; for April, (153 * 1 + 2) / 5 = 31 days lie
    // before it.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365: the last day of an era, 146096, becomes
    // 145999 and gives year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverse of the month formula: doy 30 gives 152 / 153 = 0 (March), doy 31 gives 157 / 153 = 1
    // (April).
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year after their March-based one.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// Constant-initialised: right even for dates converted while other files start up.
constexpr std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

// Writes the last two digits with a leading zero, 7 as "07"; expects v not to be negative.
char* Put2(char* out, int v) {
    out[0] = static_cast<char>('0' + (v / 10) % 10);
    out[1] = static_cast<char>('0' + v % 10);
    return out + 2;
}

char* Put4(char* out, int v) {
    return Put2(Put2(out, (v / 100) % 100), v % 100);
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The range check above keeps the index inside the table. 29/02 passes in 2000 but not in
    // 1900.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool IsValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

bool IsValid(const DateTime& dt) {
    return IsValidDate(dt.year, dt.month, dt.day) && IsValidTime(dt.hour, dt.minute, dt.second);
}

DateTime ComputerLocalNow() {
    std::tm local{};
    if (!LocalTimeOf(std::time(nullptr), local)) return DateTime{};
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::int64_t ToSeconds(const DateTime& dt) {
    const std::int64_t days =
        DaysFromCivil(dt.year, static_cast<unsigned>(dt.month), static_cast<unsigned>(dt.day)) -
        kEpochDays;
    // 31/12/1899 01:00:00 gives 1 * 86400 + 3600 = 90000.
    return days * kSecondsPerDay + dt.hour * 3600 + dt.minute * 60 + dt.second;
}

DateTime FromSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t rest = seconds % kSecondsPerDay;
    // Before the epoch the remainder is negative and borrows a day: -1 second becomes day -1 with
    // 86399 left, 29/12/1899 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    DateTime dt;
    CivilFromDays(days + kEpochDays, dt.year, dt.month, dt.day);
    dt.hour = static_cast<int>(rest / 3600);
    dt.minute = static_cast<int>(rest / 60 % 60);
    dt.second = static_cast<int>(rest % 60);
    return dt;
}

double ToSerial(const DateTime& dt) {
    return static_cast<double>(ToSeconds(dt)) / static_cast<double>(kSecondsPerDay);
}

DateTime FromSerial(double serial) {
    // Rounds rather than truncates, since a fraction such as one third of a day is inexact in a
    // double and could lose a second.
    return FromSeconds(static_cast<std::int64_t>(std::llround(serial * kSecondsPerDay)));
}

// Puts no terminating null after the text; the returned end is the only mark of its length.
char* WriteDateTime(char* out, const DateTime& dt, DateTimeFormat format) {
    switch (format) {
        // These three share the date part and differ only in where they stop.
        case DateTimeFormat::DateTimeSeconds:
        case DateTimeFormat::DateTimeMinutes:
        case DateTimeFormat::Date:
            out = Put2(out, dt.day);
            *out++ = '/';
            out = Put2(out, dt.month);
            *out++ = '/';
            out = Put4(out, dt.year);
            if (format == DateTimeFormat::Date) return out;
            *out++ = ' ';
            out = Put2(out, dt.hour);
            *out++ = ':';
            out = Put2(out, dt.minute);
            if (format == DateTimeFormat::DateTimeSeconds) {
                *out++ = ':';
                out = Put2(out, dt.second);
            }
            return out;
        case DateTimeFormat::ShortDate:
            out = Put2(out, dt.day);
            *out++ = '/';
            out = Put2(out, dt.month);
            *out++ = '/';
            return Put2(out, dt.year % 100);
        case DateTimeFormat::HourMinute:
            out = Put2(out, dt.hour);
            *out++ = ':';
            return Put2(out, dt.minute);
        case DateTimeFormat::MonthYear:
            out = Put2(out, dt.month);
            *out++ = '/';
            return Put4(out, dt.year);
    }
    // Reached only by a value outside the enumeration, for which nothing is written.
    return out;
}

void AppendDateTime(std::string& out, const DateTime& dt, DateTimeFormat format) {
    char buf[kMaxDateTimeText];
    out.append(buf, static_cast<std::size_t>(WriteDateTime(buf, dt, format) - buf));
}

std::string FormatDateTime(const DateTime& dt, DateTimeFormat format) {
    std::string out;
    AppendDateTime(out, dt, format);
    return out;
}

std::optional<DateTime> ParseDate(std::string_view text) {
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // The first two pieces end at a slash, the third at the end of the text; an empty piece is
        // refused.
        const auto slash = i < 2 ? text.find('/') : text.size();
        if (slash == std::string_view::npos || slash == 0) return std::nullopt;
        const auto piece = text.substr(0, slash);
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), parts[i]);
        // The number must fill its piece, so "5x/3/2024" and "5/3/2024/1" fail. A minus sign gets
        // through here and is stopped by IsValidDate.
        if (ec != std::errc{} || ptr != piece.data() + piece.size()) return std::nullopt;
        text = i < 2 ? text.substr(slash + 1) : std::string_view{};
    }
    DateTime dt;
    dt.day = parts[0];
    dt.month = parts[1];
    dt.year = parts[2];
    if (!IsValidDate(dt.year, dt.month, dt.day)) return std::nullopt;
    return dt;
}

std::optional<DateTime> ParseClockFields(std::string_view date, std::string_view time) {
    auto two = [](std::string_view t, std::size_t at, int& v) {
        // The size is tested before the characters are read; testing each digit also refuses signs
        // and blanks.
        if (t.size() < at + 2 || t[at] < '0' || t[at] > '9' || t[at + 1] < '0' || t[at + 1] > '9')
            return false;
        v = (t[at] - '0') * 10 + (t[at + 1] - '0');
        return true;
    };
    DateTime dt;
    int yy = 0;
    if (date.size() != 8 || date[2] != '/' || date[5] != '/' || !two(date, 0, dt.day) ||
        !two(date, 3, dt.month) || !two(date, 6, yy))
        return std::nullopt;
    if (time.size() != 5 || time[2] != ':' || !two(time, 0, dt.hour) || !two(time, 3, dt.minute))
        return std::nullopt;
    dt.year = 2000 + yy;
    if (!IsValidDate(dt.year, dt.month, dt.day) || !IsValidTime(dt.hour, dt.minute, 0))
        return std::nullopt;
    return dt;
}

}  // namespace kvo
