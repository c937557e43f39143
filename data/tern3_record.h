#pragma once
// One 64-byte measurement record of the TERN3's memory, as the probe stores it: its size, the
// byte offset of each value (written once, for the link, the simulator and data.txt), and the
// record read and written whole. The date and time stay the bytes the probe wrote (they need
// not be a real date).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kvo::tern3 {

// Memory records: 64 bytes each, stride 64, nothing between them.
inline constexpr std::size_t kRecordSize = 64;

// Byte offsets in a record (numbers big-endian).
namespace record {
inline constexpr std::size_t kNumber = 0;  // 16 bits
inline constexpr std::size_t kDay = 2;
inline constexpr std::size_t kMonth = 3;
inline constexpr std::size_t kYear = 4;  // year - 2000
inline constexpr std::size_t kHour = 5;
inline constexpr std::size_t kMinute = 6;
inline constexpr std::size_t kSecond = 7;
inline constexpr std::size_t kSeconds = 8;  // 24 bits: counting time
inline constexpr std::size_t kCycles = 11;
inline constexpr std::size_t kCycle = 12;
inline constexpr std::size_t kCounter = 13;      // 32 bits
inline constexpr std::size_t kHighVoltage = 17;  // 16 bits, volts
inline constexpr std::size_t kBattery = 19;      // tenths of a volt
}  // namespace record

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
