/*
 * Carries out the probe's services as vendor requests and pipe reads on one shared UsbLink, and
 * converts between wire bytes and the program's types. Short answers come back in a vendor reply,
 * while the parameter block and the measurements stream through a pipe into the file at
 * ReadStreamPath, which is then parsed or copied. Both stream reads send their vendor request
 * first and check the length before the target changes, so a short stream leaves the caller's
 * block or dump as it was. The free functions do the byte work without touching the link.
 */
#include "link/qpx204/usb_commands.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/errors.h"
#include "common/rounding.h"
#include "common/safe_file.h"
#include "link/link_messages.h"

namespace kvo {

// A master text of 60 bytes fits one packet; one of 61 gives 61 / 61 + 1 = 2 chunks, the second
// without text.
std::vector<std::vector<std::uint8_t>> HeaderPackets(const ParameterBlock& block, int unit,
                                                     int index) {
    const std::string text = block.LinkFieldText(unit, index);
    // The master's text goes out in as many chunks as it needs, always ending with a chunk
    // that holds a zero; a sensor's in one packet, cut after 61 bytes.
    const std::size_t chunks = unit == 0 ? text.size() / kHeaderPacketText + 1 : 1;
    const std::uint8_t prefix[] = {static_cast<std::uint8_t>(unit),
                                   static_cast<std::uint8_t>(index)};
    // Unit, index and one further byte leave 61 of the 64 bytes for text. The chunk count above
    // relies on this.
    static_assert(kHeaderPacketText == kHeaderPacketSize - 3);
    return ChunkedTextPackets(prefix, text, chunks, kHeaderPacketSize);
}

std::string HeaderRecordValue(std::span<const std::uint8_t> record) {
    const auto first = std::find(record.begin(), record.end(), ';');
    if (first == record.end()) return {};
    // Whatever follows the second separator is ignored, so "07;12.5;xx" gives "12.5".
    const auto second = std::find(first + 1, record.end(), ';');
    if (second == record.end()) return {};
    return std::string(first + 1, second);
}

void ParseHeaderStream(std::span<const std::uint8_t> stream, ParameterBlock& block) {
    auto needUnits = [&](int units) {
        const std::size_t need =
            kStreamPreamble + static_cast<std::size_t>(units) * kFieldCount * kHeaderRecordSize;
        if (stream.size() < need) {
            throw IoError(Message(KVO_TR_NOOP("kvo::Messages",
                                              "The probe sent an incomplete parameter block "
                                              "(%1 of %2 bytes)"),
                                  {stream.size(), need}));
        }
    };
    auto record = [&](int unit, int index) {
        // Unit 1, field 0 starts at 64 + 64 * 256 = 16448. subspan does not check its range, so
        // needUnits must have covered the unit first.
        const std::size_t at = kStreamPreamble + (static_cast<std::size_t>(unit) * kFieldCount +
                                                  static_cast<std::size_t>(index)) *
                                                     kHeaderRecordSize;
        return stream.subspan(at, kHeaderRecordSize);
    };
    // Fields go into a copy, so a throw from a length check or from SensorCount leaves the
    // caller's block untouched.
    ParameterBlock parsed = block;
    // The master must be complete before its fields are read, because they give the sensor count
    // that decides how much more is needed. With 3 sensors the second check asks for 64 + 4 *
    // 16384 = 65600 bytes.
    needUnits(1);
    for (int i = 0; i < kFieldCount; ++i) parsed.SetField(0, i, HeaderRecordValue(record(0, i)));
    const int n = parsed.SensorCount();
    needUnits(n + 1);
    for (int u = 1; u <= n; ++u)
        for (int i = 0; i < kFieldCount; ++i)
            parsed.SetField(u, i, HeaderRecordValue(record(u, i)));
    block = std::move(parsed);
}

SensorReport BuildSensorReport(std::span<const std::uint8_t> reply, int ncartes) {
    SensorReport report;
    // Each unit takes 16 bytes and the first is the master, so 64 bytes allow units 0 to 3. An
    // empty reply gives -1 and the loop does not run.
    const int units = std::min<int>(ncartes, static_cast<int>(reply.size() / 16) - 1);
    for (int i = 0; i <= units; ++i) {
        report.memo += std::to_string(i);
        for (int j = 0; j < 16; ++j) {
            report.memo += '\t';
            report.memo += std::to_string(reply[static_cast<std::size_t>(i * 16 + j)]);
        }
        report.memo += "\r\n";
        if (i >= 1) {
            const std::uint8_t status = reply[static_cast<std::size_t>(i * 16 + 12)];
            // A status passes only with a clear low half and some bit set in the high half: 0x10
            // is OK, 0x11 and 0x00 are errors.
            const bool error = status == 0 || (status & 0x0F) != 0;
            report.verdicts.push_back(
                error ? Message(KVO_TR_NOOP("kvo::Messages", "Sensor #%1 : ERROR"), {i})
                      : Message(KVO_TR_NOOP("kvo::Messages", "Sensor #%1 : OK"), {i}));
        }
    }
    report.memo += "\r\n";
    return report;
}

std::string VersionText(std::span<const std::uint8_t> reply) {
    std::string text(reply.begin(), reply.end());
    // The min keeps the position valid for an empty reply, which becomes "." instead of making
    // insert throw.
    text.insert(std::min<std::size_t>(1, text.size()), ".");
    return text;
}

void UsbProbe::USB_ProbeStart() {
    link_.VendorOut(usb_request::kStart);
}
void UsbProbe::USB_ProbeStop() {
    link_.VendorOut(usb_request::kStop);
}
void UsbProbe::USB_ProbeTestFTP() {
    link_.VendorOut(usb_request::kTestFtp);
}
void UsbProbe::USB_ProbeRazUSB() {
    link_.VendorOut(usb_request::kRazUsb);
}

int UsbProbe::USB_ProbeReadKind() {
    std::vector<std::uint8_t> reply;
    // A request that succeeds without data also gives -1, since reply[0] needs a byte.
    if (link_.VendorIn(usb_request::kReadKind, 1, reply) != kUsbOk || reply.empty()) return -1;
    return reply[0];
}

std::string UsbProbe::USB_ProbeReadVersion() {
    std::vector<std::uint8_t> reply;
    if (link_.VendorIn(usb_request::kReadVersion, 2, reply) != kUsbOk) return "unknown";
    return VersionText(reply);
}

int UsbProbe::USB_ProbeReadNumMeas(int memory) {
    std::vector<std::uint8_t> reply;
    const auto request =
        memory == 0 ? usb_request::kReadCountInternal : usb_request::kReadCountExternal;
    if (link_.VendorIn(request, 2, reply) != kUsbOk) return 0;
    int value = 0;
    // The high byte comes first: 0x01 0x2C gives 1 * 256 + 44 = 300.
    for (std::uint8_t b : reply) value = (value << 8) + b;
    return value;
}

DateTime UsbProbe::USB_ProbeReadClock() {
    return link_.ReadClock(usb_request::kReadTime, usb_request::kReadDate);
}

void UsbProbe::USB_ProbeWriteClock(const DateTime& clock) {
    link_.WriteClock(usb_request::kWriteTime, usb_request::kWriteDate, clock);
}

bool UsbProbe::Erase(std::uint8_t request, int timeoutMs) {
    const std::uint8_t zero[1] = {0};
    // The request only starts the erase; the result comes from the wait that follows, bounded by
    // the time-out.
    link_.VendorOut(request, zero);
    return link_.WaitWhileErasing(timeoutMs);
}

bool UsbProbe::USB_ProbeDeleteHeader() {
    return Erase(usb_request::kDeleteHeader, kDeleteHeaderTimeoutMs);
}
bool UsbProbe::USB_ProbeDeleteMemory() {
    return Erase(usb_request::kDeleteMemory, kDeleteMemoryTimeoutMs);
}

void UsbProbe::USB_ProbeWriteHeader(const ParameterBlock& block, const ProgressCallback& progress) {
    const int n = block.SensorCount();
    for (int u = 0; u <= n; ++u) {
        for (int q = 0; q < kFieldCount; ++q) {
            for (const auto& packet : HeaderPackets(block, u, q)) {
                link_.VendorOut(usb_request::kWriteHeader, packet);
                // The pause follows every packet, the last one included, so the next request is
                // also held back.
                link_.Clock().WaitMs(kHeaderPacketPauseMs);
            }
            if (progress) {
                // Each unit has an equal share, divided by its 64 fields. With one sensor, the
                // master's 32nd field gives 0.5 * 100 / 2 = 25, and the last field of the last
                // unit gives 100.
                progress(static_cast<int>(RoundHalfEven((u + (q + 1) / 64.0) * 100.0 / (n + 1))));
            }
        }
    }
}

bool UsbProbe::USB_ProbeReadHeader(int /*memory*/, ParameterBlock& block,
                                   const ProgressCallback& progress) {
    if (progress) progress(0);
    link_.VendorOut(usb_request::kReadHeader);
    constexpr std::uint64_t kFullHeader =
        kStreamPreamble + kUnitCount * kFieldCount * kHeaderRecordSize;
    const auto pipe =
        link_.PipeRead(kHeaderEndpoint, kFullHeader + 64 * 1024, [&](std::uint64_t received) {
            // 16384 bytes are one unit of 64 records. The division comes first, so progress moves
            // by whole units: 40000 bytes give 2 * 100 / 16 = 12.
            if (progress) progress(static_cast<int>(received / 16384 * 100 / 16));
        });
    // Without a started read the stream file is not this request's data, so it must not be parsed.
    if (!pipe.started) return false;
    std::ifstream in(link_.ReadStreamPath(), std::ios::binary);
    const std::vector<std::uint8_t> stream((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    ParseHeaderStream(stream, block);
    if (progress) {
        // Carries the bar on to 100 when fewer than 16 sensors were sent: with 3, it goes from 4 *
        // 100 / 16 = 25 upwards.
        for (int i = block.SensorCount() + 1; i <= 16; ++i) progress(i * 100 / 16);
    }
    return true;
}

bool UsbProbe::USB_ProbeReadMemory(int /*memory*/, int count, int sensors,
                                   const std::filesystem::path& dumpPath, ReadingSink& sink,
                                   const CancelCheck& abort) {
    const std::size_t l = RecordLength(sensors);
    const std::size_t s = RecordStride(sensors);
    sink.SetTotal(std::to_string(count));
    sink.SetRead("0");
    link_.VendorOut(usb_request::kReadMemory);
    const std::int64_t start = link_.Clock().NowMs();
    const std::uint64_t expected = kStreamPreamble + static_cast<std::uint64_t>(count) * s;
    std::int64_t lastShown = -1;
    const auto pipe = link_.PipeRead(
        kMemoryEndpoint, expected + 64 * 1024,
        [&](std::uint64_t received) {
            // The count is unsigned, so received - 1 would wrap round at zero.
            if (received == 0) return;
            const auto r = static_cast<std::int64_t>((received - 1) / s);
            // Updates the window only when the record number changes; lastShown starts at -1 so
            // that record 0 is shown too.
            if (r == lastShown) return;
            lastShown = r;
            sink.SetRead(std::to_string(r));
            sink.SetProgress(MemoryReadPercent(r, count));
            if (r != 0) sink.SetTimeLeft(TimeLeftText(r, count, link_.Clock().NowMs() - start));
        },
        abort);
    // Returns before the writer is opened, so a cancelled read leaves the old dump in place.
    if (!pipe.started || pipe.aborted) return false;

    // Whole records only: the dump is replaced only when every record arrived.
    const std::uint64_t needed =
        count == 0 ? kStreamPreamble
                   : kStreamPreamble + static_cast<std::uint64_t>(count - 1) * s + l;
    if (pipe.bytes < needed) {
        // Counts a record once its l data bytes are in, even without the filler up to s. With l =
        // 10 and s = 16, 95 bytes give (95 - 64 - 10) / 16 + 1 = 2. The comparison first keeps the
        // unsigned subtraction from wrapping.
        const std::uint64_t whole =
            pipe.bytes < kStreamPreamble + l ? 0 : (pipe.bytes - kStreamPreamble - l) / s + 1;
        throw IoError(StoppedSendingMessage(static_cast<std::int64_t>(whole), count));
    }
    std::ifstream in(link_.ReadStreamPath(), std::ios::binary);
    if (!in) throw IoError("Cannot read file " + link_.ReadStreamPath().string());
    in.seekg(static_cast<std::streamoff>(kStreamPreamble));
    SafeFileWriter out(dumpPath, Durability::Atomic);  // the probe still holds the data
    std::vector<char> record(s);
    for (int i = 0; i < count; ++i) {
        in.read(record.data(), static_cast<std::streamsize>(s));
        // The last record may end after l bytes without its filler, so a read shorter than s is
        // accepted as long as the data part is there.
        if (in.gcount() < static_cast<std::streamsize>(l)) {
            throw IoError("Cannot read file " + link_.ReadStreamPath().string());
        }
        // Only the data part is written, so records lie l bytes apart in the dump, not s.
        out.Write(std::string_view(record.data(), l));
    }
    out.Commit();
    return true;
}

std::optional<SensorReport> UsbProbe::USB_ProbeReadSensors(int ncartes) {
    std::vector<std::uint8_t> reply;
    if (link_.VendorIn(usb_request::kReadSensors, 64, reply) != kUsbOk) return std::nullopt;
    // Zero-fills a short reply so that indexing stays in range; a sensor whose status byte did not
    // arrive then reads 0 and is reported as an error.
    reply.resize(64, 0);
    return BuildSensorReport(reply, ncartes);
}

}  // namespace kvo
