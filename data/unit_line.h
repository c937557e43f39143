#pragma once
// A unit line of the data file: the unit number, then the 16 bytes of the probe's record as
// decimal integers separated by TAB; and what those bytes mean for the master and a sensor.
// The one place that knows which byte is which.

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/date_time.h"

namespace kvo {

// Values of one unit line: the unit number dropped, then 16 decimal integers separated by TAB.
// False when any of the 16 is missing or not an integer.
bool ParseUnitLine(std::string_view line, std::int64_t (&values)[16]);
// The same for a line followed by at least LineReader::kPadding readable bytes (a line from
// LineReader::Next), without copying it: the usual line is split 64 bytes at a time.
bool ParseUnitLinePadded(std::string_view line, std::int64_t (&values)[16]);
// The same one byte at a time: what the two above do for every line they do not take.
bool ParseUnitLinePlain(std::string_view line, std::int64_t (&values)[16]);

// The timestamp of a master line's values (day 2, month 3, year-2000 4, hour 5, minute 6,
// second 7); nullopt for an impossible date or time.
std::optional<DateTime> MasterLineTime(const std::int64_t (&values)[16]);

// The other raw values of a master line.
struct MasterFields {
    std::int64_t number;   // the measurement's number, bytes 0-1
    std::int64_t battery;  // byte 8
    std::int64_t status;   // the status word, bytes 9-10
    std::int64_t reset;    // byte 11
    std::int64_t ftp;      // the FTP error, bytes 12-13
};
MasterFields DecodeMasterLine(const std::int64_t (&values)[16]);

// The raw values of a sensor line.
struct SensorFields {
    std::int64_t count;        // radon pulses, bytes 0-2
    std::int64_t pluvio;       // bytes 3-4
    std::int64_t temperature;  // bytes 5-6
    std::int64_t pressure;     // bytes 7-8
    std::int64_t supply;       // byte 9
    std::int64_t humidity;     // bytes 10-11
    std::int64_t flags;        // byte 12; bit 1: a shock
};
SensorFields DecodeSensorLine(const std::int64_t (&values)[16]);

}  // namespace kvo
