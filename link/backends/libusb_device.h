/*
 * Declares a USB device class that owns its libusb context, its device list, one open handle and
 * the state of one continuous read. Transfers move from submission to a queue of results, and
 * HandleEvents empties that queue into the completion, so a caller has to keep calling it while
 * reading.
 */
#pragma once
// The UsbDevice seam on libusb-1.0: the real probes.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "link/usb_device.h"

// Declared here so that users of this header do not need libusb.h.
struct libusb_context;
struct libusb_device;
struct libusb_device_handle;
struct libusb_transfer;

namespace kvo {

class LibusbDevice : public UsbDevice {
  public:
    explicit LibusbDevice(UsbDeviceFilter filter = {});
    ~LibusbDevice() override;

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
    UsbStatus GetDescriptor(std::uint8_t type, std::uint8_t index, std::uint16_t languageId,
                            std::size_t length, std::vector<std::uint8_t>& descriptor) override;
    UsbStatus ControlRequest(const UsbControlSetup& setup, std::size_t length,
                             std::vector<std::uint8_t>& data) override;

    // Control transfers wait this long at most.
    static constexpr unsigned kControlTimeoutMs = 2000;

  private:
    struct Transfer;
    // Static because libusb calls it through a plain function pointer; the object is found through
    // the transfer's user data.
    static void TransferDone(libusb_transfer* transfer);
    void FreeDeviceList();
    void FreeTransfers();

    UsbDeviceFilter filter_;
    libusb_context* context_ = nullptr;
    // Result of libusb_init, returned while context_ is null.
    UsbStatus initStatus_ = kUsbOk;
    // Each entry holds a libusb reference, given back by FreeDeviceList.
    std::vector<libusb_device*> candidates_;
    libusb_device_handle* handle_ = nullptr;
    bool claimed_ = false;

    // Continuous reading.
    std::vector<std::unique_ptr<Transfer>> transfers_;
    bool reading_ = false;
    // Transfers submitted and not yet completed; their buffers must not be freed before this is 0.
    int inFlight_ = 0;
    Completion completion_;
    // A result copied out of its transfer, so the transfer can be sent again before delivery.
    struct Done {
        UsbStatus status;
        std::vector<std::uint8_t> data;
    };
    std::deque<Done> done_;
};

// Status of a libusb error code, and back.
UsbStatus LibusbStatus(int libusbError);

}  // namespace kvo
