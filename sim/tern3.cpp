/*
 * Models a counting probe in memory: header fields, measurement records, a settable clock, and a
 * counter fed by a plateau curve. Requests arrive through VendorIn, which answers from the current
 * state, and VendorOut, which changes it or marks a stream for TakeStream to build. Counting is
 * not simulated pulse by pulse: the expected count is summed over time and voltage, then drawn
 * once when counting stops. A measurement therefore runs as start, stop, set results, read sensor.
 * All time comes from the link clock, and while an erase lasts, requests in both directions time
 * out.
 */
#include "sim/tern3.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/tern3_record.h"
#include "link/probe_constants.h"

namespace kvo::sim {

namespace req = tern3::usb_request;

// Count rate at a voltage, in three joined pieces: nothing up to the threshold, an S-shaped rise
// to the knee, then a gently sloping plateau. Past dischargeV an exponential is added.
double PlateauCurve::Rate(double volts) const {
    if (volts <= thresholdV) return 0;
    if (volts < kneeV) {
        const double x = (volts - thresholdV) / (kneeV - thresholdV);
        // Halfway, x = 0.5 gives 0.25 * 2 = 0.5, half the plateau rate. At the knee the factor
        // reaches 1, so the curve meets the plateau without a jump.
        return plateauRate * x * x * (3 - 2 * x);  // smooth, steepest halfway
    }
    double rate = plateauRate * (1 + slopePer100V * (volts - kneeV) / 100);
    // The -1 makes the added part start from 0 at dischargeV, which keeps the curve continuous
    // there.
    if (volts > dischargeV)
        rate += plateauRate * (std::exp((volts - dischargeV) / dischargeScaleV) - 1);
    return rate;
}

Tern3::Tern3(LinkClock& clock, unsigned seed) : clock_(clock), rng_(seed) {
    // The probe's clock starts at the computer's local time, as a probe set up recently would.
    SetClock(ComputerLocalNow());
    // Zero records: this fills the header and the settings and leaves the memory empty.
    GenerateCampaign(0, 3600, 1, DateTime{2026, 11, 16, 12, 0, 0});
}

// Counts whole records; leftover bytes of an incomplete one are ignored, and the result never
// exceeds the probe's capacity.
int Tern3::Count() const {
    return static_cast<int>(
        std::min<std::size_t>(memory_.size() / tern3::kRecordSize, tern3::kMaxRecords));
}

// The time last set plus the whole seconds since then: 1500 ms after SetClock it shows one second
// more.
DateTime Tern3::Clock() const {
    return FromSeconds(clockBaseSeconds_ + (clock_.NowMs() - clockSetAtMs_) / 1000);
}

void Tern3::SetClock(const DateTime& dt) {
    clockBaseSeconds_ = ToSeconds(dt);
    clockSetAtMs_ = clock_.NowMs();
}

bool Tern3::Busy() const {
    return clock_.NowMs() < busyUntilMs_;
}

// Replaces header, period, cycles and memory, but not the probe clock or the counter. The noise
// comes from a local generator seeded by the argument, so the live counter's random sequence is
// not disturbed.
void Tern3::GenerateCampaign(int records, std::uint32_t periodSeconds, int cycles,
                             const DateTime& start, unsigned seed) {
    // Fields not assigned below keep the text "0".
    header_.fill("0");
    header_[0] = "3";
    header_[1] = "T3-042";
    header_[2] = FormatDateTime(start, DateTimeFormat::HourMinute);
    header_[3] = FormatDateTime(start, DateTimeFormat::ShortDate);
    header_[4] = FormatDateTime(start, DateTimeFormat::MonthYear);
    DateTime next = start;
    next.year += 1;
    header_[5] = FormatDateTime(next, DateTimeFormat::MonthYear);
    header_[6] = "1";
    header_[8] = "11.5";
    header_[9] = "10.8";
    header_[10] = "60";
    header_[11] = "120";
    header_[12] = "10";
    header_[14] = "0.0625";
    header_[17] = "1250";
    header_[18] = "0.5";
    header_[19] = "1150";
    header_[20] = "1350";
    header_[21] = "30";
    header_[22] = "2";
    header_[23] = std::to_string(tern3::kMaxRecords);
    header_[24] = "1000";
    // One byte, é in Latin-1. The hex escape ends there because the m after it is not a hex digit;
    // a letter from a to f would be swallowed into it.
    header_[31] = "Campagne de d\xE9monstration - cave du vieux moulin";
    period_ = periodSeconds;
    // The value must fit the record's single byte, and the cycle number below divides by it, so 0
    // is ruled out.
    cycles_ = std::clamp(cycles, 1, 255);

    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    records = std::clamp(records, 0, tern3::kMaxRecords);
    memory_.clear();
    memory_.reserve(static_cast<std::size_t>(records) * tern3::kRecordSize);
    const std::int64_t t0 = ToSeconds(start);
    for (int i = 0; i < records; ++i) {
        // Widened to 64 bits before multiplying, so long campaigns do not overflow.
        const std::int64_t t = t0 + static_cast<std::int64_t>(i) * periodSeconds;
        const DateTime dt = FromSeconds(t);
        const double hour = dt.hour + dt.minute / 60.0;
        const double day = static_cast<double>(t - t0) / 86400.0;
        // Radon in Bq/m3: higher at night when the cellar is closed, slow weather swings.
        const double bq = 420.0 *
                          (1.0 + 0.45 * std::cos((hour - 4.0) / 24.0 * 2 * std::numbers::pi)) *
                          (1.0 + 0.15 * std::sin(day / 3.0));
        // With the slow swing at zero, 4 o'clock gives 420 * 1.45 = 609 Bq/m3, or 156.25 expected
        // counts in an hour; 16 o'clock gives 231 and 61.75. Shorter periods scale this down.
        const double mean = (bq * 0.25 + 4.0) * periodSeconds / 3600.0;  // counts
        // A Poisson distribution needs a mean above zero, which a period of 0 would not give.
        std::poisson_distribution<std::uint32_t> counts(std::max(mean, 1e-9));
        tern3::Record r;
        r.number = static_cast<std::uint16_t>(i);
        r.day = static_cast<std::uint8_t>(dt.day);
        r.month = static_cast<std::uint8_t>(dt.month);
        r.year = static_cast<std::uint8_t>(dt.year - 2000);
        r.hour = static_cast<std::uint8_t>(dt.hour);
        r.minute = static_cast<std::uint8_t>(dt.minute);
        r.second = static_cast<std::uint8_t>(dt.second);
        r.seconds = periodSeconds;
        r.cycles = static_cast<std::uint8_t>(cycles_);
        // Runs from 1 to cycles_ and starts over: with three cycles, 1, 2, 3, 1.
        r.cycle = static_cast<std::uint8_t>(i % cycles_ + 1);
        r.counter = counts(rng);
        r.highVoltage = static_cast<std::uint16_t>(std::lround(1250 + noise(rng) * 1.5));
        // A 12 V battery slowly running down.
        r.battery = static_cast<std::uint8_t>(
            std::lround(std::clamp(128.0 - day * 0.05 + noise(rng) * 0.3, 0.0, 255.0)));
        const auto bytes = tern3::EncodeRecord(r);
        memory_.insert(memory_.end(), bytes.begin(), bytes.end());
    }
}

// Takes over a recorded header and memory dump, cut to whole records and to the capacity. Period,
// cycles and clock stay as they were.
void Tern3::LoadReplay(const tern3::Header& header, std::span<const std::uint8_t> dump) {
    header_ = header;
    const std::size_t records =
        std::min<std::size_t>(dump.size() / tern3::kRecordSize, tern3::kMaxRecords);
    memory_.assign(dump.begin(),
                   dump.begin() + static_cast<std::ptrdiff_t>(records * tern3::kRecordSize));
}

// Zero bytes as preamble, then one fixed-size record per field: the text, a semicolon, and zeros
// to the end.
std::vector<std::uint8_t> Tern3::HeaderStream() const {
    std::vector<std::uint8_t> s(tern3::kStreamPreamble, 0);
    s.reserve(tern3::kHeaderStreamSize);
    for (const std::string& value : header_) {
        std::vector<std::uint8_t> record(tern3::kHeaderRecordSize, 0);
        // One byte is held back for the semicolon, so an overlong value is cut and the record
        // still has its end mark.
        const std::size_t n = std::min(value.size(), tern3::kHeaderRecordSize - 1);
        std::copy_n(value.begin(), n, record.begin());
        record[n] = ';';
        s.insert(s.end(), record.begin(), record.end());
    }
    return s;
}

// With no records the stream is just the preamble, not empty.
std::vector<std::uint8_t> Tern3::MemoryStream() const {
    const std::size_t bytes = static_cast<std::size_t>(Count()) * tern3::kRecordSize;
    std::vector<std::uint8_t> s(tern3::kStreamPreamble + bytes, 0);
    std::copy_n(memory_.data(), bytes, s.data() + tern3::kStreamPreamble);
    return s;
}

// Adds the counts expected since the last call at the present voltage: 20 per second over 1500 ms
// adds 30. It has to run before the voltage changes. When not counting it merely moves the time
// mark.
void Tern3::Accumulate() {
    const std::int64_t now = clock_.NowMs();
    if (counting_ && now > countedUntilMs_) {
        expected_ += curve.Rate(highVoltage_) * static_cast<double>(now - countedUntilMs_) / 1000.0;
    }
    countedUntilMs_ = now;
}

void Tern3::StopCounting() {
    if (!counting_) return;
    Accumulate();
    counting_ = false;
    if (expected_ > 0) {
        // One draw is enough even if the voltage changed on the way, since a sum of Poisson counts
        // is itself Poisson with the summed mean. The mean must be above zero, hence the test.
        std::poisson_distribution<std::uint64_t> counts(expected_);
        // Added to what the counter already holds, in 64 bits, and held at the 32-bit maximum
        // instead of wrapping.
        counter_ = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{counter_} + counts(rng_), 0xFFFFFFFFu));
    }
    expected_ = 0;
}

UsbStatus Tern3::VendorIn(std::uint8_t request, std::size_t length,
                          std::vector<std::uint8_t>& reply) {
    reply.clear();
    if (Busy()) return kUsbErrorTimeout;
    // High byte first: 1250 is sent as 00 00 04 E2.
    auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            reply.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    switch (request) {
        case req::kIdentification:
            reply.assign(kIdentificationString.begin(), kIdentificationString.end());
            break;
        case req::kReadSensor:
            // The value latched by kSetResults, not the live counter, followed by four zero bytes:
            // eight in all.
            put32(result_);
            put32(0);
            break;
        case req::kReadVersion:
            reply.assign(version.begin(), version.end());
            break;
        case req::kReadNumMeas: {
            const int c = Count();
            reply = {static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
            break;
        }
        case req::kReadTime:
            reply = ClockTimeBytes(Clock());
            break;
        case req::kReadDate:
            reply = ClockDateBytes(Clock());
            break;
        case req::kReadPeriod:
            put32(period_);
            break;
        case req::kReadCycle:
            reply = {static_cast<std::uint8_t>(cycles_)};
            break;
        default:
            return kUsbErrorIo;  // the probe stalls requests it does not know
    }
    // A host that asks for fewer bytes gets the start of the answer, and still an OK status.
    if (reply.size() > length) reply.resize(length);
    return kUsbOk;
}

UsbStatus Tern3::VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) {
    if (Busy()) return kUsbErrorTimeout;
    // Payload lengths are checked before anything is changed, so a request refused as too short
    // leaves the state as it was.
    auto need = [&](std::size_t n) { return payload.size() >= n; };
    switch (request) {
        case req::kDisconnect:
            break;
        case req::kRaz:
            // A running count goes on from this moment; clearing expected_ as well keeps earlier
            // time out of the next draw.
            counter_ = 0;
            expected_ = 0;
            countedUntilMs_ = clock_.NowMs();
            break;
        case req::kStart:
            // A second start while counting is ignored, so the time already counted is kept. The
            // counter is not cleared here; that takes kRaz.
            if (!counting_) {
                counting_ = true;
                expected_ = 0;
                countedUntilMs_ = clock_.NowMs();
            }
            break;
        case req::kStop:
            StopCounting();
            break;
        case req::kSetResults:
            // The counter changes at a stop, so latching during a count gives the value from
            // before it.
            result_ = counter_;
            break;
        case req::kWriteHT:
            if (!need(2)) return kUsbErrorIo;
            Accumulate();  // what was counted so far, at the old voltage
            // Two bytes, high first: 04 E2 sets 1250.
            highVoltage_ = (payload[0] << 8) | payload[1];
            break;
        case req::kSetLeds:
            if (!need(1)) return kUsbErrorIo;
            leds_ = payload[0];
            break;
        case req::kWriteHeader: {
            if (!need(2)) return kUsbErrorIo;
            const int field = payload[0], chunk = payload[1];
            if (field >= tern3::kHeaderFields) return kUsbErrorIo;
            const auto textEnd = std::find(payload.begin() + 2, payload.end(), 0);
            // Chunk 0 or a change of field starts a new text; other chunks are appended in the
            // order they arrive. Field 5 sent as "AB" without a zero, then as chunk 1 with "C" and
            // a zero, is stored from "ABC". A text that exactly fills its chunk needs one more,
            // starting with a zero.
            if (chunk == 0 || field != partialField_) partialText_.clear();
            partialField_ = field;
            partialText_.append(payload.begin() + 2, textEnd);
            if (textEnd == payload.end()) break;  // a full chunk: more follow
            const std::vector<std::uint8_t> bytes(partialText_.begin(), partialText_.end());
            header_[static_cast<std::size_t>(field)] = tern3::HeaderRecordValue(bytes);
            partialText_.clear();
            partialField_ = -1;
            break;
        }
        case req::kReadHeader:
            // Just a note of the endpoint; the bytes are built when TakeStream is called.
            pendingStream_ = kHeaderEndpoint;
            break;
        case req::kDeleteHeader:
            // The fields are empty at once, but the probe stays busy for eraseHeaderMs, as a real
            // erase takes time.
            header_.fill("");
            busyUntilMs_ = clock_.NowMs() + eraseHeaderMs;
            break;
        case req::kReadMemory:
            pendingStream_ = kMemoryEndpoint;
            break;
        case req::kDeleteMemory:
            memory_.clear();
            busyUntilMs_ = clock_.NowMs() + eraseMemoryMs;
            break;
        case req::kWriteTime:
            // Replaces the time and keeps the running date; kWriteDate does the reverse. A short
            // or impossible value leaves the clock alone, yet the request still succeeds.
            if (const auto dt = WithClockTime(Clock(), payload)) SetClock(*dt);
            break;
        case req::kWriteDate:
            if (const auto dt = WithClockDate(Clock(), payload)) SetClock(*dt);
            break;
        case req::kWritePeriod:
            if (!need(4)) return kUsbErrorIo;
            // Widened before shifting, because a first byte of 0x80 or more would not fit a signed
            // int. 00 00 0E 10 sets 3600 seconds.
            period_ = (std::uint32_t{payload[0]} << 24) | (std::uint32_t{payload[1]} << 16) |
                      (std::uint32_t{payload[2]} << 8) | payload[3];
            break;
        case req::kWriteCycle:
            if (!need(1)) return kUsbErrorIo;
            cycles_ = payload[0];
            break;
        default:
            return kUsbErrorIo;
    }
    return kUsbOk;
}

SimStream Tern3::TakeStream() {
    SimStream s;
    s.endpoint = pendingStream_;
    // Cleared on taking, so one read request yields one stream and later calls return endpoint 0.
    pendingStream_ = 0;
    if (s.endpoint == kHeaderEndpoint) s.bytes = HeaderStream();
    if (s.endpoint == kMemoryEndpoint) {
        s.bytes = MemoryStream();
        // Left at 0 for an empty memory, so that a shortened stream does not lose part of its
        // preamble.
        if (Count() > 0) s.lastRecordBytes = tern3::kRecordSize;
    }
    return s;
}

std::uint8_t Tern3::IdentificationRequest() const {
    return req::kIdentification;
}

}  // namespace kvo::sim
