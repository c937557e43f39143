/*
 * Converts master fields between their stored text and what the page shows, and applies the limits
 * that hold when an edit is left. The functions keep no state and mostly come in pairs, one for
 * each direction: rows and word, voltage and stored minimum, hour and comments.
 */
#include "params/master_page_logic.h"

#include <cstdio>

#include "common/date_time.h"
#include "common/number_format.h"
#include "common/rounding.h"

namespace kvo {

// Bits above the low eight are dropped, and a second call restores the byte: 1 gives 128, and 128
// gives 1.
int InvertBits(int value) {
    int out = 0;
    for (int i = 0; i < 8; ++i) {
        if (value & (1 << i)) out |= 1 << (7 - i);
    }
    return out;
}

std::optional<std::string> NextMaintenance(std::string_view latest, int years) {
    std::int64_t month = 0, year = 0;
    if (latest.size() != 7 || latest[2] != '/' || !TryParseInteger(latest.substr(0, 2), month) ||
        !TryParseInteger(latest.substr(3), year)) {
        return std::nullopt;
    }
    const DateTime first{static_cast<int>(year), static_cast<int>(month), 1, 0, 0, 0};
    if (!IsValid(first)) return std::nullopt;
    // Counting 366 days a year never lands short of the month, as 365 would across a leap day.
    // From 03/2024 one year reaches 2 March 2025, so "03/2025". The few days gained stay inside
    // the month for the 0 to 9 years INT_MAINT allows.
    const DateTime next = FromSeconds(ToSeconds(first) + std::int64_t{years} * 366 * 86400);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%04d", next.month, next.year);
    return std::string(text);
}

std::string ClampedPeriod(std::string_view period) {
    std::int64_t v = 0;
    // Text that is no integer is returned untouched, which leaves its refusal to CheckField.
    if (!TryParseInteger(period, v)) return std::string(period);
    if (v > 240) return "240";
    if (v <= 0) return "1";  // a negative period is no more use than 0
    return std::string(period);
}

std::string BatteryVoltageText(std::string_view vminBat, std::string_view coefBatt) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", ParseDecimal(vminBat) * ParseDecimal(coefBatt));
    return text;
}

std::string StoredMinimumBattery(std::string_view voltage, std::string_view coefBatt) {
    double c = ParseDecimal(coefBatt);
    // Avoids a division by zero; the voltage is then stored as its own rounded value.
    if (c == 0.0) c = 1.0;
    return FormatGeneral(RoundHalfEven(ParseDecimal(voltage) / c));
}

ConfigurationRows RowsOfWord(std::string_view decimal) {
    std::int64_t v = 0;
    if (!TryParseInteger(decimal, v)) return {};
    // 32792 is 0x8018: the high byte 0x80 becomes row 1 and the low byte 0x18 stays 0x18, being
    // symmetric.
    return {InvertBits(static_cast<int>((v >> 8) & 255)), InvertBits(static_cast<int>(v & 255))};
}

int WordOfRows(ConfigurationRows& rows, bool forceB15) {
    // Rewrites the caller's rows as well as the result, so boxes and word agree: 24 + 256 x 128 =
    // 32792.
    if (forceB15 && (rows.msb & 1) != 0) {  // box 0 of the MSB row is bit 15
        rows.msb = InvertBits(0x80);
        rows.lsb = InvertBits(0x18);  // RS232 Port and USB Port
    }
    return InvertBits(rows.lsb) + 256 * InvertBits(rows.msb);
}

// Compares text, not numbers, so "060" does not match "60" and gives -1.
int ConnectionPeriodItem(std::string_view stored) {
    int item = -1;
    for (int i = 0; i < static_cast<int>(kConnectionPeriods.size()); ++i) {
        if (stored == kConnectionPeriods[static_cast<std::size_t>(i)].stored) item = i;
    }
    return item;
}

std::string UnlistedConnectionPeriodText(std::string_view stored) {
    const int item = ConnectionPeriodItem(stored);
    if (item >= 0) return kConnectionPeriods[static_cast<std::size_t>(item)].shown;
    return std::string(stored) + " (unknown)";
}

namespace {

// The hour of "h", "hh" or "hh:..", 0 to 23.
std::optional<int> HourOf(std::string_view text) {
    const std::string_view digits = text.substr(0, text.find(':'));
    // After the cut at the colon, "7:45" leaves "7". Only digits get past the loop below, so no
    // negative hour can reach the upper-bound test.
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t hour = 0;
    if (!TryParseInteger(digits, hour) || hour > 23) return std::nullopt;
    return static_cast<int>(hour);
}

std::string HourText(int hour) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", hour);
    return text;
}

}  // namespace

std::string ConnectionHourShown(std::string_view stored) {
    // HourOf would drop whatever follows a colon, so a stored text that has one is shown in full
    // instead.
    if (stored.find(':') == std::string_view::npos) {
        if (const auto hour = HourOf(stored)) return HourText(*hour);
    }
    return std::string(stored) + ":00";
}

std::string ConnectionHourText(std::string_view edit) {
    const auto hour = HourOf(edit);
    return hour ? HourText(*hour) : "00:00";
}

std::string CommentsShown(std::string_view stored) {
    std::string out;
    for (const char c : stored) {
        if (c == '\t') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string CommentsStored(std::string_view shown) {
    std::string out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The pair is consumed as one break, giving one TAB; a lone CR or LF is kept. "a\r\nb;c"
        // becomes "a\tb\tc", so the ";" comes back as a line break when shown.
        if (shown[i] == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n') {
            out += '\t';
            ++i;
        } else {
            out += shown[i] == ';' ? '\t' : shown[i];
        }
    }
    return out;
}

}  // namespace kvo
