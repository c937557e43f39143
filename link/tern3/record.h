#pragma once
// One 64-byte measurement record of the TERN3's memory, as the probe stores it. The date and
// time stay the bytes the probe wrote (they need not be a real date).

#include <array>
#include <cstdint>
#include <span>

#include "link/tern3/protocol.h"

namespace kvo::tern3 {

struct Record {
    std::uint16_t number = 0;
    std::uint8_t day = 1, month = 1, year = 0;  // year - 2000
    std::uint8_t hour = 0, minute = 0, second = 0;
    std::uint32_t seconds = 0;  // counting time, 24 bits on the wire
    std::uint8_t cycles = 0;
    std::uint8_t cycle = 0;
    std::uint32_t counter = 0;
    std::uint16_t highVoltage = 0;  // volts
    std::uint8_t battery = 0;       // tenths of a volt
    friend bool operator==(const Record&, const Record&) = default;
};

using RecordBytes = std::array<std::uint8_t, kRecordSize>;

// Bytes 20-63 are zero; `seconds` keeps its low 24 bits.
RecordBytes EncodeRecord(const Record& r);
// Reads the first kRecordSize bytes; throws IoError when `bytes` is shorter.
Record DecodeRecord(std::span<const std::uint8_t> bytes);

}  // namespace kvo::tern3
