#pragma once
// The lowest layer of the probe link over USB: find, open and identify the probe, carry its
// vendor requests, and run pipe reads into "read.tmp" that end when the probe goes silent.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "common/progress.h"
#include "common/translatable.h"
#include "link/link_clock.h"
#include "link/probe_connection.h"
#include "link/usb_device.h"

namespace kvo {

// Requests of the transport itself (the probe commands have their own table).
inline constexpr std::uint8_t kRequestIdentification = 0x1E;
inline constexpr std::uint8_t kRequestDisconnect = 0x1F;

// A pipe read ends this long after the last completed buffer.
inline constexpr int kPipeSilenceMs = 500;
inline constexpr std::size_t kPipeBufferSize = 64;
inline constexpr int kPipeBufferCount = 8;
// Failed (or empty) buffers in a row that end a pipe read.
inline constexpr int kPipeMaxErrors = 5;

inline constexpr std::string_view kReadStreamFileName = "read.tmp";

// Texts the transport shows itself (warnings with an OK button).
inline constexpr std::string_view kUsbNotFoundText =
    KVO_TR_NOOP("kvo::Link", "USB Peripheral Not Found.");
inline constexpr std::string_view kUsbCannotOpenText =
    KVO_TR_NOOP("kvo::Link", "Cannot Open USB Driver.");

// What differs between the probes that share this transport: the codes of the identification
// and disconnect requests, and the texts of the transport's own warnings. The defaults are the
// QPX204's.
struct UsbLinkProfile {
    std::uint8_t identification = kRequestIdentification;
    std::uint8_t disconnect = kRequestDisconnect;
    std::string_view notFoundText = kUsbNotFoundText;
    std::string_view cannotOpenText = kUsbCannotOpenText;
};

class UsbLink : public ProbeConnection {
  public:
    // `warn` shows a warning message (after a beep); it may be empty.
    UsbLink(UsbDevice& device, LinkClock& clock, std::filesystem::path workingDirectory,
            std::function<void(std::string_view)> warn = {});
    ~UsbLink();
    UsbLink(const UsbLink&) = delete;
    // The requests and texts of another probe of the family (set before connecting).
    void UseProfile(const UsbLinkProfile& profile) { profile_ = profile; }
    const UsbLinkProfile& Profile() const { return profile_; }
    UsbLink& operator=(const UsbLink&) = delete;

    bool USB_Enumerate();
    bool USB_Init();
    void USB_Free();
    // ProbeConnection: the three below.
    bool Connect() override { return USB_ProbeConnect(); }
    bool Disconnect() override { return USB_ProbeDisconnect(); }
    void Release() override { USB_Free(); }
    bool USB_ProbeConnect();
    bool USB_ProbeRequestID();
    bool USB_ProbeDisconnect();

    // Vendor requests; the status is kept as the link's status word.
    UsbStatus VendorIn(std::uint8_t request, std::size_t length, std::vector<std::uint8_t>& reply);
    UsbStatus VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload = {});

    // The probes' clock: time (hour, minute, second) and date (day, month, year - 2000) as
    // three bytes each, read and written with the request codes of the probe. A read that fails
    // leaves its part at zero; bytes that are not a real time or date throw ConversionError.
    DateTime ReadClock(std::uint8_t timeRequest, std::uint8_t dateRequest);
    void WriteClock(std::uint8_t timeRequest, std::uint8_t dateRequest, const DateTime& clock);
    // After an erase request: the probe answers nothing while it erases; asked once a second
    // until it identifies again (true) or `timeoutMs` pass (false).
    bool WaitWhileErasing(int timeoutMs);

    // Reads `endpoint` into "read.tmp" until kPipeSilenceMs pass without a buffer, `abort`
    // says stop, or `maxBytes` have arrived (a device that never stops is not a probe).
    // `onBuffer` runs after each buffer with the bytes received so far. False when a pipe
    // read is already running. Throws IoError when "read.tmp" cannot be written.
    struct PipeResult {
        bool started = false;
        bool aborted = false;
        std::uint64_t bytes = 0;
    };
    PipeResult PipeRead(std::uint8_t endpoint, std::uint64_t maxBytes,
                        const std::function<void(std::uint64_t received)>& onBuffer = {},
                        const CancelCheck& abort = {});

    void StartTimeOut(int durationMs);
    void StopTimeOut();
    bool TimedOut();

    UsbStatus Status() const { return status_; }
    std::string LastErrorText() const { return lastError_; }
    bool Reading() const { return reading_; }
    bool IsOpen() const { return open_; }
    LinkClock& Clock() { return clock_; }
    // The stack underneath, for the USB test panel's requests outside the probe's commands.
    UsbDevice& Device() { return device_; }
    const std::filesystem::path& WorkingDirectory() const { return workingDirectory_; }
    std::filesystem::path ReadStreamPath() const { return workingDirectory_ / kReadStreamFileName; }

  private:
    void ShowError(UsbStatus status);

    UsbDevice& device_;
    LinkClock& clock_;
    std::filesystem::path workingDirectory_;
    std::function<void(std::string_view)> warn_;
    UsbLinkProfile profile_;
    UsbStatus status_ = kUsbOk;
    std::string lastError_;
    bool open_ = false;
    bool reading_ = false;
    bool timeoutRunning_ = false;
    std::int64_t timeoutDeadline_ = 0;
};

// A header text cut into `chunks` packets of `packetSize` bytes for the probes' header writes:
// each packet is `prefix`, the chunk number, then its slice of the text, filled with zeros.
std::vector<std::vector<std::uint8_t>> ChunkedTextPackets(std::span<const std::uint8_t> prefix,
                                                          std::string_view text, std::size_t chunks,
                                                          std::size_t packetSize);

}  // namespace kvo
