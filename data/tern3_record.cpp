/*
 * Converts between a Record and its fixed-size byte form, with multi-byte numbers stored most
 * significant byte first. EncodeRecord and DecodeRecord use the same offsets and widths, so a
 * change to one must be matched in the other. Date and time bytes pass through unchecked.
 */
#include "data/tern3_record.h"

#include <string>

#include "common/errors.h"

namespace kvo::tern3 {

namespace {

// Fills from the last byte backwards, so 0x1234 in 2 bytes becomes 12 34; bits above the given
// width are dropped.
void PutBig(std::uint8_t* p, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
}

// Each step shifts the earlier bytes up by 8 bits, so 12 34 gives 0x1234; four bytes fill the
// result exactly.
std::uint32_t GetBig(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

RecordBytes EncodeRecord(const Record& r) {
    RecordBytes b{};
    using namespace record;
    PutBig(&b[kNumber], r.number, 2);
    b[kDay] = r.day;
    b[kMonth] = r.month;
    b[kYear] = r.year;
    b[kHour] = r.hour;
    b[kMinute] = r.minute;
    b[kSecond] = r.second;
    PutBig(&b[kSeconds], r.seconds & 0xFFFFFFu, 3);
    b[kCycles] = r.cycles;
    b[kCycle] = r.cycle;
    PutBig(&b[kCounter], r.counter, 4);
    PutBig(&b[kHighVoltage], r.highVoltage, 2);
    b[kBattery] = r.battery;
    return b;
}

Record DecodeRecord(std::span<const std::uint8_t> bytes) {
    // The reads below use a raw pointer without bounds checks and rely on this test.
    if (bytes.size() < kRecordSize) {
        throw IoError("A measurement record holds " + std::to_string(kRecordSize) + " bytes, not " +
                      std::to_string(bytes.size()));
    }
    using namespace record;
    const std::uint8_t* p = bytes.data();
    Record r;
    r.number = static_cast<std::uint16_t>(GetBig(p + kNumber, 2));
    r.day = p[kDay];
    r.month = p[kMonth];
    r.year = p[kYear];
    r.hour = p[kHour];
    r.minute = p[kMinute];
    r.second = p[kSecond];
    r.seconds = GetBig(p + kSeconds, 3);
    r.cycles = p[kCycles];
    r.cycle = p[kCycle];
    r.counter = GetBig(p + kCounter, 4);
    r.highVoltage = static_cast<std::uint16_t>(GetBig(p + kHighVoltage, 2));
    r.battery = p[kBattery];
    return r;
}

}  // namespace kvo::tern3
