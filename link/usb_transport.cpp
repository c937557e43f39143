/*
 * Runs the session with one USB probe: finds and opens it, checks its product name and
 * identification, passes vendor requests and streams an IN pipe into a file. USB_ProbeConnect
 * takes these steps in order, and USB_Free brings the link back to closed. open_ gates VendorIn
 * and VendorOut, while reading_ keeps a second PipeRead from starting inside the first. status_
 * and lastError_ carry the latest outcome from one method to the next.
 */
#include "link/usb_transport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/safe_file.h"
#include "link/probe_constants.h"

namespace kvo {

UsbLink::UsbLink(UsbDevice& device, LinkClock& clock, std::filesystem::path workingDirectory,
                 std::function<void(std::string_view)> warn)
    : device_(device),
      clock_(clock),
      workingDirectory_(std::move(workingDirectory)),
      warn_(std::move(warn)) {}

UsbLink::~UsbLink() {
    USB_Free();
}

void UsbLink::ShowError(UsbStatus status) {
    lastError_ = status == kUsbOk ? std::string() : device_.ErrorText(status);
}

bool UsbLink::USB_Enumerate() {
    int count = 0;
    status_ = device_.EnumerateDevices(count);
    // A successful enumeration that lists no device counts as not found too.
    if (status_ == kUsbOk && count > 0) return true;
    if (warn_) warn_(profile_.notFoundText);
    return false;
}

bool UsbLink::USB_Init() {
    status_ = device_.OpenDevice(0);
    if (status_ != kUsbOk && status_ != kUsbOpenAccepted) {
        ShowError(status_);
        if (warn_) warn_(profile_.cannotOpenText);
        return false;
    }
    open_ = true;
    // The product name: one character per UTF-16 unit (its low byte) after the 2-byte header.
    std::vector<std::uint8_t> descriptor;
    std::string name;
    status_ = device_.GetStringDescriptor(1, 0, descriptor);
    if (status_ == kUsbOk) {
        // The descriptor's own length byte bounds the text, but never beyond the bytes received.
        // For 06 03 41 00 42 00 the end is 6, and offsets 2 and 4 give "AB".
        const std::size_t end =
            std::min<std::size_t>(descriptor.size(), descriptor.empty() ? 0 : descriptor[0]);
        for (std::size_t i = 2; i < end; i += 2) name += static_cast<char>(descriptor[i]);
    }
    if (name.find(kMakerWord) == std::string::npos) return false;  // not ours: no message
    device_.ClaimInterface();
    return true;
}

void UsbLink::USB_Free() {
    // Reading stops first, because its transfers use the interface that is released next.
    if (reading_) {
        device_.StopReading();
        reading_ = false;
    }
    device_.ReleaseInterface();
    device_.CloseDevice();
    open_ = false;
}

bool UsbLink::USB_ProbeConnect() {
    // Starting from closed also clears up after an earlier attempt that opened a device and then
    // failed a later step.
    USB_Free();
    return USB_Enumerate() && USB_Init() && USB_ProbeRequestID();
}

bool UsbLink::USB_ProbeRequestID() {
    std::vector<std::uint8_t> reply;
    status_ = device_.VendorIn(profile_.identification, kIdentificationString.size(), reply);
    ShowError(status_);
    if (status_ != kUsbOk) return false;
    // Only the exact string counts: a different or shorter reply gives false although the request
    // succeeded and lastError_ is empty.
    return std::string(reply.begin(), reply.end()) == kIdentificationString;
}

bool UsbLink::USB_ProbeDisconnect() {
    status_ = device_.VendorOut(profile_.disconnect, {});
    // The link is freed even when the probe refuses the request; the result only tells whether it
    // accepted.
    const bool ok = status_ == kUsbOk;
    USB_Free();
    return ok;
}

UsbStatus UsbLink::VendorIn(std::uint8_t request, std::size_t length,
                            std::vector<std::uint8_t>& reply) {
    reply.clear();
    status_ = open_ ? device_.VendorIn(request, length, reply) : kUsbErrorNotOpen;
    // Callers can rely on at most `length` bytes, but a successful reply may still be shorter, so
    // they check the lower bound themselves.
    if (reply.size() > length) reply.resize(length);
    ShowError(status_);
    return status_;
}

UsbStatus UsbLink::VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) {
    status_ = open_ ? device_.VendorOut(request, payload) : kUsbErrorNotOpen;
    ShowError(status_);
    return status_;
}

UsbLink::PipeResult UsbLink::PipeRead(std::uint8_t endpoint, std::uint64_t maxBytes,
                                      const std::function<void(std::uint64_t)>& onBuffer,
                                      const CancelCheck& abort) {
    PipeResult result;
    if (reading_) return result;

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const auto path = ReadStreamPath();
    std::unique_ptr<std::FILE, FileCloser> file(OpenFile(path, "wb"));
    if (!file) {
        // errno is saved at once, since building the message could change it.
        const int err = errno;
        throw IoError("Cannot create file " + path.string() + ": " + SystemErrorText(err));
    }
    result.started = true;
    reading_ = true;
    // Whatever ends the loop (also an exception from a callback), the reading stops here.
    struct StopGuard {
        UsbLink& link;
        ~StopGuard() {
            if (link.reading_) {
                link.reading_ = false;
                link.device_.StopReading();
            }
        }
    } guard{*this};
    // The silence that ends the read is silence while the transport was polled: a stall of
    // this process (a busy window, a slow disk) is not the probe's, so the time between two
    // polls counts for at most kPollGapMs.
    constexpr std::int64_t kPollGapMs = 100;
    std::int64_t silence = 0;
    std::int64_t lastCheck = clock_.NowMs();
    bool writeFailed = false;
    int writeError = 0;
    int failures = 0;  // failed or empty buffers in a row
    auto completion = [&](UsbStatus status, std::span<const std::uint8_t> data) {
        // Buffers that complete during StopReading, after reading_ was cleared, stay out of the
        // file and the byte count.
        if (!reading_) return;
        ShowError(status);
        // Such a buffer does not reset the silence, so a pipe that delivers nothing else still
        // ends by silence if the failure limit is not reached first.
        if (status != kUsbOk || data.empty()) {
            // Dropped; a pipe that only fails (a stalled endpoint) is not a probe talking.
            ++failures;
            return;
        }
        failures = 0;
        // After the first failed write nothing more is written, so writeError keeps the original
        // cause until the loop sees writeFailed.
        if (!writeFailed && std::fwrite(data.data(), 1, data.size(), file.get()) != data.size()) {
            writeFailed = true;
            writeError = errno;
        }
        result.bytes += data.size();
        if (onBuffer) onBuffer(result.bytes);
        silence = 0;
    };
    status_ = device_.StartReading(endpoint, kPipeBufferSize, kPipeBufferCount, completion);
    ShowError(status_);

    while (true) {
        const std::int64_t now = clock_.NowMs();
        // Polls at 0, 50 and 3050 ms add 50 and then 100, not 3000.
        silence += std::min(now - lastCheck, kPollGapMs);
        lastCheck = now;
        if (silence >= kPipeSilenceMs) {
            // What completed while nobody looked is collected before silence is judged.
            device_.HandleEvents(clock_, 0);
            lastCheck = clock_.NowMs();
            // A data buffer collected just now has set the silence back to 0, and the loop then
            // goes on.
            if (silence >= kPipeSilenceMs) break;
        }
        if (abort && abort()) {
            result.aborted = true;
            break;
        }
        // maxBytes is a mark to stop at, not a cap: the buffer that crosses it is kept whole.
        if (result.bytes >= maxBytes || writeFailed || failures > kPipeMaxErrors) break;
        // The wait shrinks near the end, so with 20 ms of silence left it is 20 and not 50. The
        // test above guarantees that at least 1 ms is left.
        device_.HandleEvents(
            clock_, static_cast<int>(std::min<std::int64_t>(50, kPipeSilenceMs - silence)));
        clock_.Pump();
    }
    // Cleared before StopReading, which also leaves the guard nothing to stop a second time.
    reading_ = false;
    device_.StopReading();
    // fclose flushes the last buffered bytes, so its failure means lost data. release() keeps the
    // unique_ptr from closing the file again.
    const bool closeFailed = std::fclose(file.release()) != 0;
    if (writeFailed || closeFailed) {
        if (!writeFailed) writeError = errno;
        // Half a stream is of no use to anyone: it goes (a full disk gets its room back).
        std::error_code ec;
        // The error_code form does not throw, so a failed removal cannot hide the write error.
        std::filesystem::remove(path, ec);
        throw IoError("Cannot write file " + path.string() + ": " + SystemErrorText(writeError));
    }
    return result;
}

void UsbLink::StartTimeOut(int durationMs) {
    timeoutRunning_ = true;
    timeoutDeadline_ = clock_.NowMs() + durationMs;
}

void UsbLink::StopTimeOut() {
    timeoutRunning_ = false;
}

bool UsbLink::TimedOut() {
    return timeoutRunning_ && clock_.NowMs() >= timeoutDeadline_;
}

DateTime UsbLink::ReadClock(std::uint8_t timeRequest, std::uint8_t dateRequest) {
    DateTime dt;  // 30/12/1899 00:00:00, the zero date-time
    std::vector<std::uint8_t> reply;
    if (VendorIn(timeRequest, 3, reply) == kUsbOk) {
        if (reply.size() < 3 || !IsValidTime(reply[0], reply[1], reply[2])) {
            throw ConversionError("The probe clock holds an invalid time");
        }
        dt.hour = reply[0];
        dt.minute = reply[1];
        dt.second = reply[2];
    }
    // The two halves are independent: if only this request fails, the time read above is kept with
    // the zero date. Bytes 15, 3, 24 mean 15/03/2024.
    if (VendorIn(dateRequest, 3, reply) == kUsbOk) {
        if (reply.size() < 3 || !IsValidDate(2000 + reply[2], reply[1], reply[0])) {
            throw ConversionError("The probe clock holds an invalid date");
        }
        dt.day = reply[0];
        dt.month = reply[1];
        dt.year = 2000 + reply[2];
    }
    return dt;
}

void UsbLink::WriteClock(std::uint8_t timeRequest, std::uint8_t dateRequest,
                         const DateTime& clock) {
    const std::uint8_t time[3] = {static_cast<std::uint8_t>(clock.hour),
                                  static_cast<std::uint8_t>(clock.minute),
                                  static_cast<std::uint8_t>(clock.second)};
    VendorOut(timeRequest, time);
    // The year travels as an offset from 2000 in one byte: 2024 is sent as 24.
    const std::uint8_t date[3] = {static_cast<std::uint8_t>(clock.day),
                                  static_cast<std::uint8_t>(clock.month),
                                  static_cast<std::uint8_t>(clock.year - 2000)};
    VendorOut(dateRequest, date);
}

bool UsbLink::WaitWhileErasing(int timeoutMs) {
    StartTimeOut(timeoutMs);
    bool answered = false;
    while (true) {
        // The probe is asked before the time-out is checked, so there is at least one attempt, and
        // an answer after the last wait still counts.
        if (USB_ProbeRequestID()) {
            answered = true;
            break;
        }
        if (TimedOut()) break;
        Clock().WaitMs(1000);
    }
    StopTimeOut();
    return answered;
}

std::vector<std::vector<std::uint8_t>> ChunkedTextPackets(std::span<const std::uint8_t> prefix,
                                                          std::string_view text, std::size_t chunks,
                                                          std::size_t packetSize) {
    // One byte goes to the chunk number: a 64-byte packet with a one-byte prefix has room for 62
    // text bytes, with a two-byte prefix for 61.
    const std::size_t room = packetSize - prefix.size() - 1;
    std::vector<std::vector<std::uint8_t>> packets;
    for (std::size_t k = 0; k < chunks; ++k) {
        std::vector<std::uint8_t> packet(packetSize, 0);
        std::copy(prefix.begin(), prefix.end(), packet.begin());
        packet[prefix.size()] = static_cast<std::uint8_t>(k);
        // Clamping lets a chunk past the end of the text stay all zeros after its number. With
        // room 62, a 70-byte text gives chunk 1 from = 62 and n = 8; a 62-byte text gives it n =
        // 0.
        const std::size_t from = std::min(text.size(), k * room);
        const std::size_t n = std::min(room, text.size() - from);
        std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(from), n,
                    packet.begin() + static_cast<std::ptrdiff_t>(prefix.size() + 1));
        packets.push_back(std::move(packet));
    }
    return packets;
}

}  // namespace kvo
