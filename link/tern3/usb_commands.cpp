/*
 * Turns probe operations into vendor requests on a borrowed UsbLink and decodes the replies into
 * values_, which the header, period and cycle writes also send from. Short replies come straight
 * back from VendorIn; the header and the records are streamed by PipeRead into the link's stream
 * file, then parsed or copied from there. USB_ProbeReadMemory takes its record count from values_,
 * so USB_ProbeReadNumMeas has to run before it. The plain write commands return no status: a
 * failure shows only in the link's own state.
 */
#include "link/tern3/usb_commands.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "common/errors.h"
#include "common/rounding.h"
#include "common/safe_file.h"
#include "link/link_messages.h"

namespace kvo::tern3 {

std::vector<std::vector<std::uint8_t>> HeaderPackets(const Header& header, int field) {
    const std::string text = header.at(static_cast<std::size_t>(field)) + ";";
    const std::uint8_t prefix[] = {static_cast<std::uint8_t>(field)};
    // ChunkedTextPackets works out the text room itself, as 64 less one prefix byte and one chunk
    // byte; the chunk count below is right only while both agree on 62.
    static_assert(kHeaderPacketText == kHeaderPacketSize - 2);
    // A 60-character value gives 61 bytes and one packet; a 61-character value gives 62 bytes and
    // 62 / 62 + 1 = 2 packets.
    return ChunkedTextPackets(prefix, text, text.size() / kHeaderPacketText + 1, kHeaderPacketSize);
}

std::string HeaderRecordValue(std::span<const std::uint8_t> record) {
    const auto end = std::find(record.begin(), record.end(), ';');
    if (end == record.end()) return {};
    return std::string(record.begin(), end);
}

Header ParseHeaderStream(std::span<const std::uint8_t> stream) {
    if (stream.size() < kHeaderStreamSize) {
        throw IoError(Message(
            KVO_TR_NOOP("kvo::Messages", "The probe sent an incomplete header (%1 of %2 bytes)"),
            {stream.size(), kHeaderStreamSize}));
    }
    Header header;
    for (int q = 0; q < kHeaderFields; ++q) {
        // Field 5, for example, starts at 64 + 5 * 256 = 1344. The size check above keeps each
        // range inside the stream, which subspan itself does not check.
        header[static_cast<std::size_t>(q)] = HeaderRecordValue(stream.subspan(
            kStreamPreamble + static_cast<std::size_t>(q) * kHeaderRecordSize, kHeaderRecordSize));
    }
    return header;
}

std::string VersionText(std::span<const std::uint8_t> reply) {
    std::string text(reply.begin(), reply.end());
    text.insert(std::min<std::size_t>(1, text.size()), ".");
    return text;
}

UsbProbe::UsbProbe(UsbLink& link) : link_(link) {
    link_.UseProfile(kUsbProfile);
}

void UsbProbe::USB_ProbeReadVersion() {
    std::vector<std::uint8_t> reply;
    values_.version = link_.VendorIn(usb_request::kReadVersion, 2, reply) == kUsbOk
                          ? VersionText(reply)
                          : std::string(kUnknownVersion);
}

void UsbProbe::USB_ProbeReadNumMeas() {
    std::vector<std::uint8_t> reply;
    if (link_.VendorIn(usb_request::kReadNumMeas, 2, reply) != kUsbOk) return;
    int count = 0;
    // High byte first: 01 2C becomes 300. VendorIn trims the reply to two bytes, so the count
    // cannot pass 65535; an empty reply gives 0.
    for (std::uint8_t b : reply) count = (count << 8) | b;
    values_.count = count;
}

bool UsbProbe::ReadBigEndian32(std::uint8_t request, std::size_t length, std::uint32_t& value) {
    value = 0;
    std::vector<std::uint8_t> reply;
    if (link_.VendorIn(request, length, reply) != kUsbOk || reply.size() < 4) return false;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | reply[i];
    value = v;
    return true;
}

bool UsbProbe::USB_ProbeReadPeriod() {
    return ReadBigEndian32(usb_request::kReadPeriod, 4, values_.period);
}

bool UsbProbe::USB_ProbeReadSensor() {
    // Eight bytes are requested, but only the first four form the result.
    return ReadBigEndian32(usb_request::kReadSensor, 8, values_.result);
}

void UsbProbe::USB_ProbeReadCycle() {
    std::vector<std::uint8_t> reply;
    values_.cycles = link_.VendorIn(usb_request::kReadCycle, 1, reply) == kUsbOk && !reply.empty()
                         ? reply[0]
                         : 0;
}

void UsbProbe::USB_ProbeWritePeriod() {
    const std::uint32_t p = values_.period;
    // High byte first, the order ReadBigEndian32 expects: 3600 goes out as 00 00 0E 10.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(p >> 24),
                                   static_cast<std::uint8_t>(p >> 16),
                                   static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
    link_.VendorOut(usb_request::kWritePeriod, bytes);
}

void UsbProbe::USB_ProbeWriteCycle() {
    const std::uint8_t byte[1] = {static_cast<std::uint8_t>(values_.cycles)};
    link_.VendorOut(usb_request::kWriteCycle, byte);
}

void UsbProbe::USB_ProbeWriteHT(int valeur) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(valeur >> 8),
                                   static_cast<std::uint8_t>(valeur)};
    link_.VendorOut(usb_request::kWriteHT, bytes);
}

void UsbProbe::USB_ProbeSetLeds(int valeur) {
    const std::uint8_t byte[1] = {static_cast<std::uint8_t>(valeur)};
    link_.VendorOut(usb_request::kSetLeds, byte);
}

void UsbProbe::USB_ProbeStart() {
    link_.VendorOut(usb_request::kStart);
}
void UsbProbe::USB_ProbeStop() {
    link_.VendorOut(usb_request::kStop);
}
void UsbProbe::USB_ProbeRaz() {
    link_.VendorOut(usb_request::kRaz);
}
void UsbProbe::USB_ProbeSetResults() {
    link_.VendorOut(usb_request::kSetResults);
}

DateTime UsbProbe::USB_ProbeReadClock() {
    return link_.ReadClock(usb_request::kReadTime, usb_request::kReadDate);
}

void UsbProbe::USB_ProbeWriteClock(const DateTime& clock) {
    link_.WriteClock(usb_request::kWriteTime, usb_request::kWriteDate, clock);
}

// Blocks until the probe identifies itself again or timeoutMs has passed. The status of the erase
// request itself is not part of the result.
bool UsbProbe::Erase(std::uint8_t request, int timeoutMs) {
    link_.VendorOut(request);
    return link_.WaitWhileErasing(timeoutMs);
}

bool UsbProbe::USB_ProbeDeleteHeader() {
    return Erase(usb_request::kDeleteHeader, kDeleteHeaderTimeoutMs);
}
bool UsbProbe::USB_ProbeDeleteMemory() {
    return Erase(usb_request::kDeleteMemory, kDeleteMemoryTimeoutMs);
}

void UsbProbe::USB_ProbeWriteHeader(const ProgressCallback& progress) {
    for (int q = 0; q < kHeaderFields; ++q) {
        for (const auto& packet : HeaderPackets(values_.header, q)) {
            link_.VendorOut(usb_request::kWriteHeader, packet);
            link_.Clock().WaitMs(kHeaderPacketPauseMs);
        }
        // Halves round to the even number: after field 7 the value is 12.5 and 12 is shown; after
        // field 63 it is 100.
        if (progress) progress(static_cast<int>(RoundHalfEven((q + 1) * 100.0 / kHeaderFields)));
    }
}

bool UsbProbe::USB_ProbeReadHeader() {
    link_.VendorOut(usb_request::kReadHeader);
    // With 64 KiB of slack, a stream of the expected length ends by silence; the bound only stops
    // a pipe that keeps sending.
    const auto pipe = link_.PipeRead(kHeaderEndpoint, kHeaderStreamSize + 64 * 1024);
    if (!pipe.started) return false;
    std::ifstream in(link_.ReadStreamPath(), std::ios::binary);
    const std::vector<std::uint8_t> stream((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // A short stream throws before the assignment, so the previous header stays. A stream file
    // that cannot be opened reads as empty and ends the same way.
    values_.header = ParseHeaderStream(stream);
    return true;
}

bool UsbProbe::USB_ProbeReadMemory(const std::filesystem::path& dumpPath, ReadingSink& sink,
                                   const CancelCheck& abort) {
    const int count = std::max(0, values_.count);
    sink.SetTotal(std::to_string(count));
    sink.SetRead("0");
    sink.SetProgress(0);
    link_.VendorOut(usb_request::kReadMemory);
    const std::uint64_t expected =
        kStreamPreamble + static_cast<std::uint64_t>(count) * kRecordSize;
    std::int64_t lastShown = -1;
    const auto pipe = link_.PipeRead(
        kMemoryEndpoint, expected + 64 * 1024,
        [&](std::uint64_t received) {
            if (received == 0) return;
            // The preamble is as long as one record, so this counts the records begun: 64 bytes
            // give 0, 65 to 128 give 1, and the 6464 bytes of a 100-record stream give 100.
            const auto r = static_cast<std::int64_t>((received - 1) / kRecordSize);
            if (r == lastShown) return;
            lastShown = r;
            sink.SetRead(std::to_string(r));
            sink.SetProgress(MemoryReadPercent(r, count));
        },
        abort);
    if (!pipe.started || pipe.aborted) return false;
    if (pipe.bytes < expected) {
        // Below the preamble size the unsigned subtraction would wrap round. Otherwise a partial
        // record is not counted: 724 bytes give 660 / 64 = 10.
        const std::uint64_t whole =
            pipe.bytes < kStreamPreamble ? 0 : (pipe.bytes - kStreamPreamble) / kRecordSize;
        throw IoError(StoppedSendingMessage(static_cast<std::int64_t>(whole), count));
    }
    std::ifstream in(link_.ReadStreamPath(), std::ios::binary);
    if (!in) throw IoError("Cannot read file " + link_.ReadStreamPath().string());
    in.seekg(static_cast<std::streamoff>(kStreamPreamble));
    // The writer is opened only once the stream is known to be long enough, and a throw in the
    // loop below leaves before Commit.
    SafeFileWriter out(dumpPath, Durability::Atomic);  // the probe still holds the data
    std::vector<char> buffer(64 * kRecordSize);
    std::uint64_t left = static_cast<std::uint64_t>(count) * kRecordSize;
    while (left > 0) {
        const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size()));
        in.read(buffer.data(), n);
        if (in.gcount() < n) throw IoError("Cannot read file " + link_.ReadStreamPath().string());
        out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        left -= static_cast<std::uint64_t>(n);
    }
    out.Commit();
    return true;
}

}  // namespace kvo::tern3
