#pragma once
// What the simulated USB front end needs of a simulated probe: its vendor requests, the stream
// a read request starts, and how it names itself on the bus.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "link/usb_device.h"

namespace kvo::sim {

struct SimStream {
    std::uint8_t endpoint = 0;  // 0: no stream was asked for
    std::vector<std::uint8_t> bytes;
    // Bytes of the last record of a memory stream (0: none); what a short stream lacks.
    std::size_t lastRecordBytes = 0;
};

// The probe clock on the USB link, as both probes keep it: the time as hour, minute, second
// and the date as day, month, year - 2000, three bytes each.
inline std::vector<std::uint8_t> ClockTimeBytes(const DateTime& dt) {
    return {static_cast<std::uint8_t>(dt.hour), static_cast<std::uint8_t>(dt.minute),
            static_cast<std::uint8_t>(dt.second)};
}
inline std::vector<std::uint8_t> ClockDateBytes(const DateTime& dt) {
    return {static_cast<std::uint8_t>(dt.day), static_cast<std::uint8_t>(dt.month),
            static_cast<std::uint8_t>(dt.year - 2000)};
}
// `clock` with the time (or the date) half a write brought; nullopt for fewer than three
// bytes or bytes that are no real time (date): the probe keeps its clock then.
inline std::optional<DateTime> WithClockTime(DateTime dt, std::span<const std::uint8_t> b) {
    if (b.size() < 3) return std::nullopt;
    dt.hour = b[0];
    dt.minute = b[1];
    dt.second = b[2];
    return IsValid(dt) ? std::optional<DateTime>(dt) : std::nullopt;
}
inline std::optional<DateTime> WithClockDate(DateTime dt, std::span<const std::uint8_t> b) {
    if (b.size() < 3) return std::nullopt;
    dt.day = b[0];
    dt.month = b[1];
    dt.year = 2000 + b[2];
    return IsValid(dt) ? std::optional<DateTime>(dt) : std::nullopt;
}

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
