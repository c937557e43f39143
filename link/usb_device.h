#pragma once
// The seam between the USB link and a USB stack: libusb for real probes, the simulated probe
// for tests, demos and users without hardware. Status 0 means success.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/link_clock.h"

namespace kvo {

// Device selection: the vendor and product id when given (the "USB" section of the settings
// file), otherwise every device whose product string (string descriptor 1) holds the maker
// word in any letter case; the link then checks the exact word.
struct UsbDeviceFilter {
    std::optional<std::uint16_t> vendorId;
    std::optional<std::uint16_t> productId;
};

// The filter of the "USB" section of the settings file ("VendorId", "ProductId", hexadecimal);
// a value that is not a 16-bit hexadecimal id throws ConversionError naming it.
UsbDeviceFilter LoadUsbFilter(const std::filesystem::path& iniPath);

using UsbStatus = std::uint32_t;
inline constexpr UsbStatus kUsbOk = 0;
// An open that reports this status has succeeded all the same.
inline constexpr UsbStatus kUsbOpenAccepted = 0xE000A010;
// Generic failures of our own stacks.
inline constexpr UsbStatus kUsbErrorNoDevice = 0xE0001001;
inline constexpr UsbStatus kUsbErrorIo = 0xE0001002;
inline constexpr UsbStatus kUsbErrorTimeout = 0xE0001003;
inline constexpr UsbStatus kUsbErrorAccess = 0xE0001004;
inline constexpr UsbStatus kUsbErrorBusy = 0xE0001005;
inline constexpr UsbStatus kUsbErrorNotOpen = 0xE0001006;
inline constexpr UsbStatus kUsbErrorNotSupported = 0xE0001007;

inline constexpr std::uint8_t kHeaderEndpoint = 0x82;
inline constexpr std::uint8_t kMemoryEndpoint = 0x81;

// Any control request, as the USB test panel composes it (the probe's commands need only the
// vendor requests below).
enum class UsbRequestType : std::uint8_t { Standard = 0, Class = 1, Vendor = 2 };
enum class UsbRecipient : std::uint8_t { Device = 0, Interface = 1, Endpoint = 2, Other = 3 };
struct UsbControlSetup {
    bool in = true;  // device to host
    UsbRequestType type = UsbRequestType::Vendor;
    UsbRecipient recipient = UsbRecipient::Device;
    std::uint8_t request = 0;
    std::uint16_t value = 0;
    std::uint16_t index = 0;
};
inline constexpr std::uint8_t kDescriptorDevice = 1;
inline constexpr std::uint8_t kDescriptorConfiguration = 2;
inline constexpr std::uint8_t kDescriptorString = 3;

class UsbDevice {
  public:
    virtual ~UsbDevice() = default;

    // Devices that may be a probe.
    virtual UsbStatus EnumerateDevices(int& count) = 0;
    virtual UsbStatus OpenDevice(int deviceNumber) = 0;
    // Safe to call when nothing is open.
    virtual void CloseDevice() = 0;
    // The raw descriptor: length byte, type byte, then UTF-16LE text.
    virtual UsbStatus GetStringDescriptor(int index, int languageId,
                                          std::vector<std::uint8_t>& descriptor) = 0;
    // Configuration 0, interface 0, both IN pipes bound.
    virtual UsbStatus ClaimInterface() = 0;
    virtual void ReleaseInterface() = 0;

    // Vendor requests to the device, value 0, index 0.
    virtual UsbStatus VendorIn(std::uint8_t request, std::size_t length,
                               std::vector<std::uint8_t>& reply) = 0;
    virtual UsbStatus VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) = 0;

    // Continuous reading of an IN pipe with `buffers` transfers of `bufferSize` bytes in flight;
    // `onComplete` runs once per completed buffer, from HandleEvents.
    using Completion = std::function<void(UsbStatus status, std::span<const std::uint8_t> data)>;
    virtual UsbStatus StartReading(std::uint8_t endpoint, std::size_t bufferSize, int buffers,
                                   Completion onComplete) = 0;
    virtual void StopReading() = 0;
    // Runs the completions that are due, waiting at most `maxWaitMs` for one.
    virtual void HandleEvents(LinkClock& clock, int maxWaitMs) = 0;

    virtual std::string ErrorText(UsbStatus status) = 0;

    // For the USB test panel; a stack that cannot carry them says kUsbErrorNotSupported.
    // A standard descriptor of the open device (GET_DESCRIPTOR), at most `length` bytes.
    virtual UsbStatus GetDescriptor(std::uint8_t /*type*/, std::uint8_t /*index*/,
                                    std::uint16_t /*languageId*/, std::size_t /*length*/,
                                    std::vector<std::uint8_t>& descriptor) {
        descriptor.clear();
        return kUsbErrorNotSupported;
    }
    // IN: `data` receives at most `length` bytes. OUT: `data` is the data stage.
    virtual UsbStatus ControlRequest(const UsbControlSetup& /*setup*/, std::size_t /*length*/,
                                     std::vector<std::uint8_t>& /*data*/) {
        return kUsbErrorNotSupported;
    }
};

}  // namespace kvo
