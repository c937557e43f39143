#pragma once
// What the simulated USB front end needs of a simulated probe: its vendor requests, the stream
// a read request starts, and how it names itself on the bus.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/usb_device.h"

namespace kvo::sim {

struct SimStream {
    std::uint8_t endpoint = 0;  // 0: no stream was asked for
    std::vector<std::uint8_t> bytes;
    // Bytes of the last record of a memory stream (0: none); what a short stream lacks.
    std::size_t lastRecordBytes = 0;
};

class SimUsbProbe {
  public:
    virtual ~SimUsbProbe() = default;
    // Vendor requests (value 0, index 0), as the probe answers them.
    virtual UsbStatus VendorIn(std::uint8_t request, std::size_t length,
                               std::vector<std::uint8_t>& reply) = 0;
    virtual UsbStatus VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) = 0;
    // The stream the last read request started, once.
    virtual SimStream TakeStream() = 0;
    // The product string (string descriptor 1), without the maker word.
    virtual std::string ProductName() const = 0;
    virtual std::uint16_t ProductId() const = 0;
    virtual std::uint8_t IdentificationRequest() const = 0;
};

}  // namespace kvo::sim
