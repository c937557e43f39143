/*
 * Stands in for a USB stack with one probe attached. Vendor requests pass straight to the probe
 * object, and after each OUT request TakeStream collects the stream it may have started.
 * HandleEvents then plays that stream into the callback given to StartReading, a buffer at a time,
 * while time passes through the clock the caller hands in. Injected faults act along this path: on
 * opening, on requests, on the stored stream or on its delivery. Device, stream and reading state
 * are kept apart, so reading may start before or after the request that fills the pipe.
 */
#include "sim/sim_usb_device.h"

#include <algorithm>

#include "link/probe_constants.h"
#include "link/usb_transport.h"

namespace kvo::sim {

// An absent probe is a count of 0 with an OK status, not an error. Once HandleEvents has set
// unplugged_, nothing in this class clears it, so the device stays gone.
UsbStatus SimUsbDevice::EnumerateDevices(int& count) {
    count = Has(UsbFault::NoDevice) || unplugged_ ? 0 : 1;
    return kUsbOk;
}

UsbStatus SimUsbDevice::OpenDevice(int /*deviceNumber*/) {
    if (Has(UsbFault::NoDevice) || unplugged_) return kUsbErrorNoDevice;
    if (Has(UsbFault::OpenFailure)) return kUsbErrorAccess;
    open_ = true;
    ++opens_;
    return kUsbOk;
}

void SimUsbDevice::CloseDevice() {
    // Drops the callback first, so no completion can arrive for a closed device.
    StopReading();
    open_ = false;
}

UsbStatus SimUsbDevice::GetStringDescriptor(int index, int /*languageId*/,
                                            std::vector<std::uint8_t>& descriptor) {
    if (!open_) return kUsbErrorNotOpen;
    if (index != 1) return kUsbErrorIo;
    const std::string name = probe_.ProductName() + " " +
                             (Has(UsbFault::WrongMakerWord) ? "BRISEL" : std::string(kMakerWord));
    // Length byte, then type 3 (string), then two bytes per character: a name of 10 characters
    // gives a length of 22. The zero high byte makes UTF-16 of plain ASCII.
    descriptor = {static_cast<std::uint8_t>(2 + name.size() * 2), 3};
    for (char c : name) {
        descriptor.push_back(static_cast<std::uint8_t>(c));
        descriptor.push_back(0);
    }
    return kUsbOk;
}

UsbStatus SimUsbDevice::ClaimInterface() {
    return open_ ? kUsbOk : kUsbErrorNotOpen;
}
void SimUsbDevice::ReleaseInterface() {}

UsbStatus SimUsbDevice::VendorIn(std::uint8_t request, std::size_t length,
                                 std::vector<std::uint8_t>& reply) {
    // Logged before the checks below, so refused and failed requests show up in the list too.
    requests.push_back(request);
    if (!open_ || unplugged_) return kUsbErrorNoDevice;
    if (Has(UsbFault::FailingRequests)) return kUsbErrorIo;
    const UsbStatus s = probe_.VendorIn(request, length, reply);
    // The probe's own answer is kept but for its last byte, so length and prefix still look right
    // to the host.
    if (s == kUsbOk && request == probe_.IdentificationRequest() &&
        Has(UsbFault::WrongIdentification)) {
        reply.back() = '2';
    }
    return s;
}

UsbStatus SimUsbDevice::VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) {
    requests.push_back(request);
    outRequests.push_back({request, std::vector<std::uint8_t>(payload.begin(), payload.end())});
    if (!open_ || unplugged_) return kUsbErrorNoDevice;
    if (Has(UsbFault::FailingRequests)) return kUsbErrorIo;
    const UsbStatus s = probe_.VendorOut(request, payload);
    // Runs after each OUT request, whichever it was; when the probe has no stream to give, the one
    // in progress goes on untouched.
    TakeStream();
    return s;
}

// Replaces the current stream and fixes where it falls silent. The faults are read here, so
// cutting faults set later do not alter a stream already stored.
void SimUsbDevice::TakeStream() {
    SimStream s = probe_.TakeStream();
    if (s.endpoint == 0) return;
    streamEndpoint_ = s.endpoint;
    stream_ = std::move(s.bytes);
    if (s.endpoint == kMemoryEndpoint && Has(UsbFault::ShortStream)) {
        // The min keeps the size from wrapping below zero; a stream without records reports 0
        // bytes here and stays whole.
        stream_.resize(stream_.size() - std::min(s.lastRecordBytes, stream_.size()));
    }
    streamPos_ = 0;
    streamStop_ = stream_.size();
    if (Has(UsbFault::SilenceMidStream) || Has(UsbFault::DisconnectMidStream)) {
        // Half the stream, rounded down to whole 64-byte packets: 1000 bytes give 500, then 7
        // packets, so silence starts at 448. Below 128 bytes nothing is sent at all.
        streamStop_ = stream_.size() / 2 / 64 * 64;
    }
}

UsbStatus SimUsbDevice::StartReading(std::uint8_t endpoint, std::size_t bufferSize, int /*buffers*/,
                                     Completion onComplete) {
    if (!open_ || unplugged_) return kUsbErrorNoDevice;
    readingEndpoint_ = endpoint;
    bufferSize_ = bufferSize;
    completion_ = std::move(onComplete);
    return kUsbOk;
}

// The stream and its position are kept, so reading the same endpoint again continues where it
// stopped.
void SimUsbDevice::StopReading() {
    readingEndpoint_ = 0;
    completion_ = nullptr;
}

void SimUsbDevice::HandleEvents(LinkClock& clock, int maxWaitMs) {
    if (Has(UsbFault::StalledPipe) && readingEndpoint_ != 0 && completion_) {
        // Called through a copy because the callback may stop the reading, which would destroy the
        // function while it runs. The wait afterwards keeps time moving for a caller that polls in
        // a loop.
        Completion c = completion_;
        c(kUsbErrorIo, {});
        clock.WaitMs(1);
        return;
    }
    const bool streaming = readingEndpoint_ != 0 && readingEndpoint_ == streamEndpoint_ &&
                           streamPos_ < streamStop_ && completion_;
    if (!streaming) {
        // The unplugging waits until the part before the cut has been delivered and a poll finds
        // nothing more. An uncut stream has streamStop_ equal to its size and never gets here.
        if (readingEndpoint_ != 0 && streamPos_ >= streamStop_ && streamStop_ < stream_.size() &&
            Has(UsbFault::DisconnectMidStream)) {
            unplugged_ = true;
        }
        // A silent pipe uses up the whole wait, so the caller's timeouts can run out.
        clock.WaitMs(maxWaitMs);
        return;
    }
    const int buffers = Has(UsbFault::Slow) ? 1 : buffersPerPoll;
    // completion_ is tested again for each buffer: a callback that stops the reading ends the
    // batch at once, leaving the rest of the stream unsent.
    for (int i = 0; i < buffers && streamPos_ < streamStop_ && completion_; ++i) {
        const std::size_t n = std::min(bufferSize_, streamStop_ - streamPos_);
        // The span points into stream_ and is good until the next stream replaces it; a receiver
        // that keeps the bytes must copy them. The last buffer may be shorter than bufferSize_.
        const std::span<const std::uint8_t> data(stream_.data() + streamPos_, n);
        streamPos_ += n;
        // Copy the callback: it may stop the reading.
        Completion c = completion_;
        c(kUsbOk, data);
    }
    if (Has(UsbFault::Slow)) clock.WaitMs(20);
    if (pacingMs > 0) clock.WaitMs(pacingMs);
}

UsbStatus SimUsbDevice::GetDescriptor(std::uint8_t type, std::uint8_t index,
                                      std::uint16_t languageId, std::size_t length,
                                      std::vector<std::uint8_t>& descriptor) {
    descriptor.clear();
    if (!open_ || unplugged_) return kUsbErrorNoDevice;
    // USB descriptors hold 16-bit values low byte first.
    auto low = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    auto high = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
    switch (type) {
        case kDescriptorDevice:
            if (index != 0) return kUsbErrorIo;
            // USB 2.0, vendor-specific class, 64-byte control pipe, product string 1, one
            // configuration.
            descriptor = {18,
                          kDescriptorDevice,
                          0x00,
                          0x02,
                          0xFF,
                          0x00,
                          0x00,
                          64,
                          low(kVendorId),
                          high(kVendorId),
                          low(probe_.ProductId()),
                          high(probe_.ProductId()),
                          0x00,
                          0x01,
                          0,
                          1,
                          0,
                          1};
            break;
        case kDescriptorConfiguration:
            if (index != 0) return kUsbErrorIo;
            // The total length of 32 covers all four parts: 9 for the configuration, 9 for the
            // interface and 7 for each endpoint. It must change with them.
            descriptor = {9, kDescriptorConfiguration, 32, 0, 1, 1, 0, 0x80, 50,
                          // interface 0: two endpoints, vendor-specific
                          9, 4, 0, 0, 2, 0xFF, 0, 0, 0,
                          // the two bulk IN pipes
                          7, 5, kMemoryEndpoint, 2, 64, 0, 0, 7, 5, kHeaderEndpoint, 2, 64, 0, 0};
            break;
        case kDescriptorString:
            if (index == 0) {
                descriptor = {4, kDescriptorString, 0x09, 0x04};  // English (United States)
            } else if (const UsbStatus s = GetStringDescriptor(index, languageId, descriptor);
                       s != kUsbOk) {
                return s;
            }
            break;
        default:
            return kUsbErrorIo;
    }
    // Hosts often ask for the first bytes to learn the full length, then ask again. The length
    // fields inside therefore keep their full values when the answer is cut.
    if (descriptor.size() > length) descriptor.resize(length);
    return kUsbOk;
}

UsbStatus SimUsbDevice::ControlRequest(const UsbControlSetup& setup, std::size_t length,
                                       std::vector<std::uint8_t>& data) {
    if (!open_ || unplugged_) return kUsbErrorNoDevice;
    constexpr std::uint8_t kGetDescriptor = 6;
    if (setup.in && setup.type == UsbRequestType::Standard &&
        setup.recipient == UsbRecipient::Device && setup.request == kGetDescriptor) {
        // The value carries the descriptor type in its high byte and the index in its low byte:
        // 0x0301 asks for string 1.
        return GetDescriptor(static_cast<std::uint8_t>(setup.value >> 8),
                             static_cast<std::uint8_t>(setup.value & 0xFF), setup.index, length,
                             data);
    }
    const bool probeRequest = setup.type == UsbRequestType::Vendor &&
                              setup.recipient == UsbRecipient::Device && setup.value == 0 &&
                              setup.index == 0;
    if (!probeRequest) {
        if (setup.in) data.clear();
        return kUsbErrorIo;  // stalled
    }
    // Going through VendorIn and VendorOut gives raw requests the same logging, faults and stream
    // start as direct calls.
    if (setup.in) return VendorIn(setup.request, length, data);
    return VendorOut(setup.request, data);
}

std::string SimUsbDevice::ErrorText(UsbStatus status) {
    switch (status) {
        case kUsbErrorNoDevice:
            return "The device is not connected";
        case kUsbErrorAccess:
            return "Access to the device was denied";
        case kUsbErrorTimeout:
            return "The device did not answer in time";
        case kUsbErrorNotOpen:
            return "The device is not open";
        case kUsbErrorNotSupported:
            return "Not supported by this USB stack";
        default:
            return "USB error 0x" + [&] {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%08X", status);
                return std::string(buf);
            }();
    }
}

}  // namespace kvo::sim
