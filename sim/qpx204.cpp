/*
 * Keeps the probe's state in memory and works out its answers from that state when asked. The
 * sensor count in the parameter block sets the record length, so record counts, streams and replay
 * loading depend on it. VendorIn answers at once; VendorOut changes state or only notes which
 * stream was asked for, and TakeStream later builds it from the contents at that moment. An
 * erasure empties its data immediately, then sets a deadline until which both request methods time
 * out.
 */
#include "sim/qpx204.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "common/rounding.h"
#include "link/probe_constants.h"
#include "link/qpx204/usb_commands.h"
#include "link/usb_transport.h"

namespace kvo::sim {

namespace {

constexpr double kA = 0.00390802;
constexpr double kB = -5.80195200854e-7;

// Each field is first set to "0" so that nothing of an earlier block remains. The sensor loop
// fills kMaxSensors units whatever `sensors` says; the kNSlaves field carries the number in use.
void FillCampaignBlock(ParameterBlock& b, int sensors, int periodMinutes, const DateTime& start) {
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) b.SetField(u, i, "0");
    b.SetField(0, 0, "207");
    b.SetField(0, 1, "1");
    b.SetField(0, 2, "0");
    b.SetField(0, master_field::kNSlaves, std::to_string(sensors));
    b.SetField(0, master_field::kPeriod, std::to_string(periodMinutes));
    b.SetField(0, master_field::kLaunchDate, FormatDateTime(start, DateTimeFormat::ShortDate));
    b.SetField(0, master_field::kLaunchTime, FormatDateTime(start, DateTimeFormat::HourMinute));
    b.SetField(0, 7, FormatDateTime(start, DateTimeFormat::MonthYear));
    DateTime next = start;
    next.year += 1;
    b.SetField(0, 8, FormatDateTime(next, DateTimeFormat::MonthYear));
    b.SetField(0, 9, "1");
    b.SetField(0, 10, "150");
    b.SetField(0, 11, "5");
    b.SetField(0, 13, "300");
    b.SetField(0, 14, "1000");
    b.SetField(0, 15, "3000");
    b.SetField(0, 19, "1440");
    b.SetField(0, 20, "06");
    b.SetField(0, master_field::kCoefBatt, "0.0706");
    b.SetField(0, 31, "internet");
    b.SetField(0, 35, "21");
    b.SetField(0, master_field::kComments, "Demonstration campaign\tCellar of the old mill");
    for (int s = 1; s <= kMaxSensors; ++s) {
        b.SetField(s, 0, std::to_string(100 + s));
        b.SetField(s, 1, "2");
        b.SetField(s, 2, "221");  // radon, temperature, pressure, supply, humidity, shocks
        b.SetField(s, 3, std::to_string(s));
        b.SetField(s, 4, "2.5");
        b.SetField(s, 5, "8");
        b.SetField(s, 6, "24");
        b.SetField(s, 7, "0");
        b.SetField(s, sensor_field::kPressA0 + 4, "0.001");
        b.SetField(s, 30, "2.1");
    }
}

void Put16(std::uint8_t* p, unsigned v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

}  // namespace

// Computes the resistance ratio r of a platinum sensor, then (r - 1) / (2 (r + 1)) in steps of
// 1/262144. At 20 degrees r is 1.07793 and m is 4915.6, so the code is 4916. Negative codes are
// stored in two's complement: -1 becomes 65535.
std::uint16_t TemperatureCode(double celsius) {
    const double r = 1.0 + kA * celsius + kB * celsius * celsius;
    const double x = 2.5 * (r - 1.0) / (2.0 * (r + 1.0));
    const double m = x * 262144.0 / 2.5;
    const auto code = static_cast<long>(std::lround(m));
    return static_cast<std::uint16_t>(code >= 0 ? code : 65536 + code);
}

Qpx204::Qpx204(LinkClock& clock) : clock_(clock) {
    // The probe's clock starts at the computer's local time, as a probe set up recently would.
    SetClock(ComputerLocalNow());
    GenerateCampaign(3, 0, 15, DateTime{2026, 11, 16, 12, 0, 0});
}

// An unreadable count is taken as no sensors, so callers always have a number to give RecordLength
// and need not handle an exception.
int Qpx204::Sensors() const {
    try {
        return block_.SensorCount();
    } catch (const std::exception&) {
        return 0;
    }
}

// Counts whole records only. The length follows the current block, so 6400 bytes are 100 records
// with three sensors (64 bytes each) but 200 with one. The cap of 65535 is the most that the
// two-byte count reply can carry.
int Qpx204::Count(int memory) const {
    const auto& m = memory == 0 ? internal_ : external_;
    const std::size_t l = RecordLength(Sensors());
    return static_cast<int>(std::min<std::size_t>(m.size() / l, 65535));
}

// Nothing has to tick: the whole seconds gone by on the link clock are added to the base, so 2999
// ms after SetClock the probe is 2 s further.
DateTime Qpx204::Clock() const {
    return FromSeconds(clockBaseSeconds_ + (clock_.NowMs() - clockSetAtMs_) / 1000);
}

void Qpx204::SetClock(const DateTime& dt) {
    clockBaseSeconds_ = ToSeconds(dt);
    clockSetAtMs_ = clock_.NowMs();
}

bool Qpx204::Busy() const {
    return clock_.NowMs() < busyUntilMs_;
}

void Qpx204::LoadReplay(const ParameterBlock& block, std::span<const std::uint8_t> dump) {
    block_ = block;
    // The new block must be in place by now, because Sensors() reads it. Dividing and multiplying
    // by l below drops the remainder: 200 bytes with l = 64 keep 192.
    const std::size_t l = RecordLength(Sensors());
    internal_.assign(dump.begin(), dump.begin() + static_cast<std::ptrdiff_t>(dump.size() / l * l));
    external_.clear();
}

// One generator, seeded with `seed`, supplies all the random draws, so the same arguments repeat
// the same records. Draws are used up in code order: adding or moving one changes the values after
// it.
void Qpx204::GenerateCampaign(int sensors, int records, int periodMinutes, const DateTime& start,
                              unsigned seed) {
    FillCampaignBlock(block_, sensors, periodMinutes, start);
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    const std::size_t l = RecordLength(sensors);
    internal_.assign(static_cast<std::size_t>(records) * l, 0);
    external_.clear();
    std::int64_t t = ToSeconds(start);
    double pressure = 1013.0;
    for (int r = 0; r < records; ++r, t += periodMinutes * 60) {
        std::uint8_t* rec = internal_.data() + static_cast<std::size_t>(r) * l;
        const DateTime dt = FromSeconds(t);
        const double hour = dt.hour + dt.minute / 60.0;
        const double day = static_cast<double>(r) * periodMinutes / 1440.0;
        Put16(rec, static_cast<unsigned>(r));
        rec[2] = static_cast<std::uint8_t>(dt.day);
        rec[3] = static_cast<std::uint8_t>(dt.month);
        rec[4] = static_cast<std::uint8_t>(dt.year - 2000);
        rec[5] = static_cast<std::uint8_t>(dt.hour);
        rec[6] = static_cast<std::uint8_t>(dt.minute);
        rec[7] = static_cast<std::uint8_t>(dt.second);
        // A 12 V battery slowly running down.
        rec[8] =
            static_cast<std::uint8_t>(std::clamp(178.0 - day * 0.4 + noise(rng) * 0.3, 0.0, 255.0));
        unsigned status = 0x0001;                       // connection
        if (hour >= 2 && hour < 2.5) status |= 0x0002;  // pump, once a night
        // Falling 0.4 a day from 178, the battery byte goes below 160 after about 45 days.
        if (rec[8] < 160) status |= 0x0040;             // low battery
        if (rng() % 997 == 0) status |= 0x0100;         // a sensor time-out
        Put16(rec + 9, status);
        rec[11] = static_cast<std::uint8_t>(day / 10);
        Put16(rec + 12, rng() % 1500 == 0 ? 3 : 0);
        // Carried from record to record and shared by the sensors: a random walk pulled back by
        // 0.2 % of its distance from 1013, so it wanders without drifting away.
        pressure += noise(rng) * 0.15 + (1013.0 - pressure) * 0.002;
        for (int s = 1; s <= sensors; ++s) {
            std::uint8_t* u = rec + s * 16;
            // Radon: higher at night when the cellar is closed, with counting noise.
            const double bq = (350.0 + 120.0 * s) *
                              (1.0 + 0.45 * std::cos((hour - 4.0) / 24.0 * 2 * std::numbers::pi)) *
                              (1.0 + 0.1 * std::sin(day / 3.0));
            // 2.5 and 8 are also what FillCampaignBlock writes in sensor fields 4 and 5; keep them
            // in step. For sensor 1 at 4:00, leaving out the slow drift, bq is 470 x 1.45 = 681.5,
            // which gives 280.6 counts an hour and about 70 in 15 minutes.
            const double perHour = bq / 2.5 + 8.0;
            const double expected = perHour * periodMinutes / 60.0;
            const double counts = std::max(0.0, expected + noise(rng) * std::sqrt(expected));
            const auto c = static_cast<unsigned>(std::lround(counts));
            u[0] = static_cast<std::uint8_t>(c >> 16);
            Put16(u + 1, c & 0xFFFF);
            Put16(u + 3, 0);
            const double celsius = 11.5 + s * 0.7 +
                                   1.8 * std::sin((hour - 9.0) / 24.0 * 2 * std::numbers::pi) +
                                   noise(rng) * 0.05;
            Put16(u + 5, TemperatureCode(celsius));
            const double x = pressure - 1000.0;  // offset 0, B0 0.001
            // 1013 gives 13 x 838.86 = 10905. Below 1000 the unsigned code is held at 0.
            Put16(u + 7, static_cast<unsigned>(std::lround(std::max(0.0, x) * 2097152.0 / 2500.0)));
            // The bound of 19.9 makes the code fit its byte: 19.9 x 12.8 rounds to 255, while 20
            // would give 256. The usual 4.9 gives 63.
            u[9] = static_cast<std::uint8_t>(
                std::lround(std::clamp(4.9 + noise(rng) * 0.02, 0.0, 19.9) * 12.8));
            Put16(u + 10, static_cast<unsigned>(
                              std::clamp(78.0 + 8.0 * std::sin(day) + noise(rng), 0.0, 100.0)));
            u[12] = static_cast<std::uint8_t>(0x10 | (rng() % 1200 == 0 ? 0x02 : 0));
        }
    }
}

// The fault is applied to a copy, so the block keeps the true value and only the text read back
// differs.
std::string Qpx204::FieldText(int unit, int index) const {
    if (alterOnRead && *alterOnRead == std::pair{unit, index}) {
        ParameterBlock altered = block_;
        altered.SetField(unit, index, block_.Field(unit, index) + "?");
        return altered.LinkFieldText(unit, index);
    }
    return block_.LinkFieldText(unit, index);
}

// Each field takes a fixed record of kHeaderRecordSize bytes: a shorter text is padded with zeros,
// a longer one is cut. Units run from the master to the last sensor in use, so three sensors give
// 4 x kFieldCount records after the preamble.
std::vector<std::uint8_t> Qpx204::HeaderStream() const {
    const int n = Sensors();
    std::vector<std::uint8_t> s(kStreamPreamble, 0);
    for (int u = 0; u <= n; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            const std::string text = FieldText(u, i);
            std::vector<std::uint8_t> record(kHeaderRecordSize, 0);
            std::copy_n(text.begin(), std::min(text.size(), kHeaderRecordSize), record.begin());
            s.insert(s.end(), record.begin(), record.end());
        }
    }
    return s;
}

// Records are stored l bytes apart but sent `stride` bytes apart; the gaps and the preamble keep
// the zeros of the initial fill. The stride must not be shorter than l, or the last copy would run
// past the end.
std::vector<std::uint8_t> Qpx204::MemoryStream(int memory) const {
    const int n = Sensors();
    const std::size_t l = RecordLength(n), stride = RecordStride(n);
    const auto& m = memory == 0 ? internal_ : external_;
    const int count = Count(memory);
    std::vector<std::uint8_t> s(kStreamPreamble + static_cast<std::size_t>(count) * stride, 0);
    for (int r = 0; r < count; ++r) {
        std::copy_n(m.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * l), l,
                    s.begin() + static_cast<std::ptrdiff_t>(kStreamPreamble +
                                                            static_cast<std::size_t>(r) * stride));
    }
    return s;
}

// `reply` is emptied first, so a failed request leaves nothing of an earlier answer in it. An
// answer longer than `length` is cut; a shorter one is not padded.
UsbStatus Qpx204::VendorIn(std::uint8_t request, std::size_t length,
                           std::vector<std::uint8_t>& reply) {
    reply.clear();
    if (Busy()) return kUsbErrorTimeout;
    switch (request) {
        case kRequestIdentification:
            reply.assign(kIdentificationString.begin(), kIdentificationString.end());
            break;
        case usb_request::kReadTime:
            reply = ClockTimeBytes(Clock());
            break;
        case usb_request::kReadDate:
            reply = ClockDateBytes(Clock());
            break;
        case usb_request::kReadKind:
            reply = {static_cast<std::uint8_t>(memoryReader ? 1 : 0)};
            break;
        case usb_request::kReadVersion:
            reply.assign(version.begin(), version.end());
            break;
        case usb_request::kReadCountInternal:
        case usb_request::kReadCountExternal: {
            const int c = Count(request == usb_request::kReadCountInternal ? 0 : 1);
            reply = {static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
            break;
        }
        // There is room for four units of 16 bytes, so at most sensors 1 to 3 get the 0x10 mark,
        // at offset 12 as in a measurement record.
        case usb_request::kReadSensors: {
            reply.assign(64, 0);
            for (int u = 0; u < 4; ++u) {
                reply[static_cast<std::size_t>(u * 16)] = static_cast<std::uint8_t>(u);
                if (u >= 1 && u <= Sensors()) reply[static_cast<std::size_t>(u * 16 + 12)] = 0x10;
            }
            break;
        }
        default:
            return kUsbErrorIo;  // the probe stalls requests it does not know
    }
    if (reply.size() > length) reply.resize(length);
    return kUsbOk;
}

UsbStatus Qpx204::VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) {
    if (Busy()) return kUsbErrorTimeout;
    switch (request) {
        case kRequestDisconnect:
        case usb_request::kRazUsb:
        case usb_request::kTestFtp:
            break;
        case usb_request::kWriteTime:
            // The current clock supplies the date, as only the time is replaced. A payload that
            // yields no value leaves the clock alone, and the request still succeeds.
            if (const auto dt = WithClockTime(Clock(), payload)) SetClock(*dt);
            break;
        case usb_request::kWriteDate:
            if (const auto dt = WithClockDate(Clock(), payload)) SetClock(*dt);
            break;
        case usb_request::kStart:
            acquiring_ = true;
            break;
        case usb_request::kStop:
            acquiring_ = false;
            break;
        case usb_request::kDeleteMemory:
            internal_.clear();
            external_.clear();
            busyUntilMs_ = clock_.NowMs() + eraseMemoryMs;
            break;
        case usb_request::kDeleteHeader:
            for (int u = 0; u < kUnitCount; ++u)
                for (int i = 0; i < kFieldCount; ++i) block_.SetField(u, i, "");
            // A written "0" gives Sensors() a number to read, which the empty text would not.
            block_.SetField(0, master_field::kNSlaves, "0");
            busyUntilMs_ = clock_.NowMs() + eraseHeaderMs;
            break;
        // The payload is unit, field, chunk number, then text up to a zero byte. A master text may
        // span packets: "ABC" in chunk 0, then "DEF" and a zero in chunk 1, are joined before
        // being stored. A text that just fills its packet needs one more to bring the zero. A
        // sensor text is complete in one packet, with or without it.
        case usb_request::kWriteHeader: {
            if (payload.size() < 4) return kUsbErrorIo;
            const int unit = payload[0], index = payload[1], chunk = payload[2];
            if (unit >= kUnitCount || index >= kFieldCount) return kUsbErrorIo;
            const auto textEnd = std::find(payload.begin() + 3, payload.end(), 0);
            const std::string piece(payload.begin() + 3, textEnd);
            if (unit == 0) {
                // A change of field also starts afresh, so an abandoned text is not joined to
                // another field's.
                if (chunk == 0 || index != partialIndex_) partialText_.clear();
                partialIndex_ = index;
                partialText_ += piece;
                if (textEnd == payload.end()) break;  // more chunks follow
            } else {
                partialText_ = piece;
            }
            const std::vector<std::uint8_t> bytes(partialText_.begin(), partialText_.end());
            block_.SetField(unit, index, HeaderRecordValue(bytes));
            partialText_.clear();
            partialIndex_ = -1;
            break;
        }
        case usb_request::kReadHeader:
            pendingStream_ = kHeaderEndpoint;
            break;
        case usb_request::kReadMemory:
            pendingStream_ = kMemoryEndpoint;
            // The memory is chosen now, but its bytes are read only in TakeStream. A memory reader
            // whose internal memory is empty sends the external one.
            pendingMemory_ = memoryReader && internal_.empty() ? 1 : 0;
            break;
        default:
            return kUsbErrorIo;
    }
    return kUsbOk;
}

// Taking the request clears it, so it is served once and a second call gives 0. `memory` matters
// only with the memory endpoint.
std::uint8_t Qpx204::TakeStreamRequest(int& memory) {
    const std::uint8_t e = pendingStream_;
    memory = pendingMemory_;
    pendingStream_ = 0;
    return e;
}

// With no request pending, the endpoint is 0 and there are no bytes. An empty memory still gives
// its preamble, but lastRecordBytes keeps its default since there is no last record.
SimStream Qpx204::TakeStream() {
    SimStream s;
    int memory = 0;
    s.endpoint = TakeStreamRequest(memory);
    if (s.endpoint == kHeaderEndpoint) s.bytes = HeaderStream();
    if (s.endpoint == kMemoryEndpoint) {
        s.bytes = MemoryStream(memory);
        if (Count(memory) > 0) s.lastRecordBytes = RecordStride(Sensors());
    }
    return s;
}

std::uint8_t Qpx204::IdentificationRequest() const {
    return kRequestIdentification;
}

}  // namespace kvo::sim
