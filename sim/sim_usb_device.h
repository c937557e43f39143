#pragma once
// A simulated probe (the QPX204, the TERN3) behind the UsbDevice seam: streams the header and
// the memory on the two IN pipes in 64-byte buffers, then goes silent. Faults can be injected.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "link/usb_device.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_probe.h"

namespace kvo::sim {

enum class UsbFault {
    NoDevice,        // nothing to enumerate
    OpenFailure,     // the device cannot be opened
    WrongMakerWord,  // the product string has the maker word in another case
    WrongIdentification,
    FailingRequests,      // every vendor request fails
    SilenceMidStream,     // a stream stops halfway, the probe stays connected
    ShortStream,          // the memory stream holds one record fewer than the counter says
    DisconnectMidStream,  // the probe is unplugged halfway through a stream
    Slow,                 // one buffer per 20 ms
    StalledPipe,          // every buffer of a stream completes with an error, without end
};

class SimUsbDevice : public UsbDevice {
  public:
    explicit SimUsbDevice(SimUsbProbe& probe) : probe_(probe) {}
    std::set<UsbFault> faults;
    // Buffers delivered per HandleEvents call at full speed.
    int buffersPerPoll = 256;
    // Milliseconds the stream pauses after each batch: a pace a person can watch.
    int pacingMs = 0;

    UsbStatus EnumerateDevices(int& count) override;
    UsbStatus OpenDevice(int deviceNumber) override;
    void CloseDevice() override;
    UsbStatus GetStringDescriptor(int index, int languageId,
                                  std::vector<std::uint8_t>& descriptor) override;
    UsbStatus ClaimInterface() override;
    void ReleaseInterface() override;
    UsbStatus VendorIn(std::uint8_t request, std::size_t length,
                       std::vector<std::uint8_t>& reply) override;
    UsbStatus VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) override;
    UsbStatus StartReading(std::uint8_t endpoint, std::size_t bufferSize, int buffers,
                           Completion onComplete) override;
    void StopReading() override;
    void HandleEvents(LinkClock& clock, int maxWaitMs) override;
    std::string ErrorText(UsbStatus status) override;
    // The device, configuration (one interface, the two IN pipes) and string descriptors.
    UsbStatus GetDescriptor(std::uint8_t type, std::uint8_t index, std::uint16_t languageId,
                            std::size_t length, std::vector<std::uint8_t>& descriptor) override;
    // Vendor requests to the device with value 0 and index 0 reach the probe; standard
    // GET_DESCRIPTOR is answered; anything else stalls.
    UsbStatus ControlRequest(const UsbControlSetup& setup, std::size_t length,
                             std::vector<std::uint8_t>& data) override;

    static constexpr std::uint16_t kVendorId = 0x04D8;

    bool IsOpen() const { return open_; }
    int OpenCount() const { return opens_; }
    std::vector<std::uint8_t> requests;  // every vendor request code, in order
    struct OutRequest {
        std::uint8_t request;
        std::vector<std::uint8_t> payload;
    };
    std::vector<OutRequest> outRequests;  // every OUT request with its payload

  private:
    bool Has(UsbFault f) const { return faults.count(f) != 0; }
    void TakeStream();

    SimUsbProbe& probe_;
    bool open_ = false;
    bool unplugged_ = false;
    int opens_ = 0;
    std::uint8_t readingEndpoint_ = 0;
    std::size_t bufferSize_ = 64;
    Completion completion_;
    std::uint8_t streamEndpoint_ = 0;
    std::vector<std::uint8_t> stream_;
    std::size_t streamPos_ = 0;
    std::size_t streamStop_ = 0;  // silence from here on
};

}  // namespace kvo::sim
