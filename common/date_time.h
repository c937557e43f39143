#pragma once
// Calendar timestamps and the fixed date/time texts of files and windows. Day, month, year
// order and the "/" and ":" separators never depend on the user's locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvo {

struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second);
bool IsValid(const DateTime& dt);

// Timestamps as a day count since 30/12/1899 with the time as the fraction: the
// representation of the program's stored timestamps, ordered like the dates themselves.
double ToSerial(const DateTime& dt);
// Nearest whole second of a serial timestamp.
DateTime FromSerial(double serial);

// The computer's local date and time to the second (the epoch's date when the system cannot
// tell it).
DateTime ComputerLocalNow();

// Whole seconds since 30/12/1899 00:00:00; exact, for sorting and searching.
std::int64_t ToSeconds(const DateTime& dt);
DateTime FromSeconds(std::int64_t seconds);

enum class DateTimeFormat {
    DateTimeSeconds,  // "dd/mm/yyyy hh:nn:ss"
    DateTimeMinutes,  // "dd/mm/yyyy hh:nn"
    Date,             // "dd/mm/yyyy"
    ShortDate,        // "dd/mm/yy"
    HourMinute,       // "hh:nn"
    MonthYear,        // "mm/yyyy"
};

std::string FormatDateTime(const DateTime& dt, DateTimeFormat format);
void AppendDateTime(std::string& out, const DateTime& dt, DateTimeFormat format);
// Longest text of any format (years have four digits).
inline constexpr int kMaxDateTimeText = 19;
// Writes the text at `out` (room for kMaxDateTimeText) and returns its end.
char* WriteDateTime(char* out, const DateTime& dt, DateTimeFormat format);

// "dd/mm/yyyy" (one or two digits for day and month); nullopt when not a real date.
std::optional<DateTime> ParseDate(std::string_view text);
// A clock as the clock window shows it: "dd/mm/yy" (years 2000-2099) and "hh:nn"; nullopt for
// anything else.
std::optional<DateTime> ParseClockFields(std::string_view date, std::string_view time);

}  // namespace kvo
