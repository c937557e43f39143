#pragma once
// A simulated probe (QPX204 or TERN3) behind a mocked /dev/bus/usb device: the real libusb code
// path opens it, reads its descriptors from the mocked sysfs and talks to it through usbdevfs
// ioctls, which a handler answers from the simulated probe (control transfers, string descriptors,
// many bulk transfers in flight on the two IN pipes).

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "sim/sim_usb_probe.h"

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;
typedef struct _UMockdevIoctlData UMockdevIoctlData;

namespace kvo::test {

class MockedUsbProbe {
  public:
    static constexpr std::uint16_t kVendorId = 0x1d50;
    static constexpr std::uint16_t kProductId = 0x6130;

    // `productName` is string descriptor 1.
    MockedUsbProbe(sim::SimUsbProbe& probe, std::string productName);
    ~MockedUsbProbe();
    MockedUsbProbe(const MockedUsbProbe&) = delete;
    MockedUsbProbe& operator=(const MockedUsbProbe&) = delete;

    // Largest number of IN transfers that were waiting at the same time.
    int MaxInFlight() const { return maxInFlight_; }
    std::vector<std::uint8_t> VendorRequests() const;

  private:
    static int OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client,
                       MockedUsbProbe* self);
    bool Handle(UMockdevIoctlClient* client);
    bool SubmitUrb(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    bool ReapUrb(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    bool DiscardUrb(UMockdevIoctlClient* client, UMockdevIoctlData* arg);
    void FillPending();

    sim::SimUsbProbe& probe_;
    std::string productName_;
    UMockdevTestbed* testbed_ = nullptr;
    UMockdevIoctlBase* handler_ = nullptr;
    mutable std::mutex mutex_;

    struct Urb {
        UMockdevIoctlData* data = nullptr;  // the usbdevfs_urb, referenced
        bool done = false;
        int status = 0;
    };
    std::deque<Urb> urbs_;  // submitted, in order
    std::uint8_t streamEndpoint_ = 0;
    std::vector<std::uint8_t> stream_;
    std::size_t streamPos_ = 0;
    int maxInFlight_ = 0;
    std::vector<std::uint8_t> vendorRequests_;
};

}  // namespace kvo::test
