/*
 * Talks to a USB device through libusb: it finds candidates, opens one, exchanges control
 * transfers and runs a continuous read on one endpoint. Enumeration fills the list that opening
 * indexes into, and opening yields the handle on which the requests, the interface claim and the
 * read work. Read transfers finish in a libusb callback that merely queues the result;
 * HandleEvents later passes queued results to the completion, so that code does not run inside
 * libusb. Closing goes in a fixed order: stop reading, release the interface, close the handle.
 */
#include "link/backends/libusb_device.h"

#include <libusb.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "common/errors.h"
#include "common/ini_file.h"
#include "link/probe_constants.h"

namespace kvo {

namespace {

constexpr UsbStatus kLibusbBase = 0xE0002000;
// Request type byte of a vendor request to the device itself: 0x80 | 0x40 | 0x00 = 0xC0.
// kVendorOut lacks the direction bit and is 0x40.
constexpr std::uint8_t kVendorIn = static_cast<std::uint8_t>(
    static_cast<unsigned>(LIBUSB_ENDPOINT_IN) | static_cast<unsigned>(LIBUSB_REQUEST_TYPE_VENDOR) |
    static_cast<unsigned>(LIBUSB_RECIPIENT_DEVICE));
constexpr std::uint8_t kVendorOut = static_cast<std::uint8_t>(
    static_cast<unsigned>(LIBUSB_ENDPOINT_OUT) | static_cast<unsigned>(LIBUSB_REQUEST_TYPE_VENDOR) |
    static_cast<unsigned>(LIBUSB_RECIPIENT_DEVICE));

bool ContainsIgnoringCase(const std::string& text, std::string_view word) {
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
        // tolower is undefined for negative values other than EOF, and a plain char above 0x7F may
        // be negative, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
    return it != text.end();
}

// Product string through descriptor 1 (ASCII view of the UTF-16 text).
std::string ProductName(libusb_device_handle* handle) {
    unsigned char buf[256];
    const int n = libusb_get_string_descriptor(handle, 1, 0, buf, sizeof buf);
    std::string name;
    // Bytes 0 and 1 are the descriptor's length and type. A failed read gives a negative n, so the
    // loop does not run and the name stays empty.
    for (int i = 2; i < n; i += 2) name += static_cast<char>(buf[i]);
    return name;
}

}  // namespace

// Maps a negative libusb code into the range that ErrorText recognises: -4 becomes 0xE0002004.
// Zero and positive values count as success.
UsbStatus LibusbStatus(int libusbError) {
    if (libusbError >= 0) return kUsbOk;
    return kLibusbBase | static_cast<UsbStatus>(-libusbError);
}

// One read request with its buffer. It lives on the heap because libusb holds raw pointers to it
// and to the buffer while the transfer is in flight.
struct LibusbDevice::Transfer {
    LibusbDevice* owner = nullptr;
    libusb_transfer* transfer = nullptr;
    std::vector<unsigned char> buffer;
};

LibusbDevice::LibusbDevice(UsbDeviceFilter filter) : filter_(filter) {
    const int r = libusb_init(&context_);
    if (r != 0) {
        context_ = nullptr;
        // The failure is kept so that EnumerateDevices and OpenDevice can return it in place of
        // working without a context.
        initStatus_ = LibusbStatus(r);
    }
}

LibusbDevice::~LibusbDevice() {
    CloseDevice();
    FreeDeviceList();
    // The context goes last, because the handle and the device references belong to it.
    if (context_ != nullptr) libusb_exit(context_);
}

void LibusbDevice::FreeDeviceList() {
    for (libusb_device* d : candidates_) libusb_unref_device(d);
    candidates_.clear();
}

// Rebuilds the candidate list, so device numbers from an earlier call no longer apply. With a
// vendor or product id in the filter the descriptor alone decides, and an id left unset matches
// any value. Without either, the device is opened briefly and its name searched for kMakerWord;
// one that cannot be opened is left out.
UsbStatus LibusbDevice::EnumerateDevices(int& count) {
    count = 0;
    if (context_ == nullptr) return initStatus_;
    FreeDeviceList();
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context_, &list);
    if (n < 0) return LibusbStatus(static_cast<int>(n));
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device* d = list[i];
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(d, &desc) != 0) continue;
        bool take = false;
        if (filter_.vendorId || filter_.productId) {
            take = (!filter_.vendorId || desc.idVendor == *filter_.vendorId) &&
                   (!filter_.productId || desc.idProduct == *filter_.productId);
        } else {
            libusb_device_handle* h = nullptr;
            if (libusb_open(d, &h) == 0) {
                take = ContainsIgnoringCase(ProductName(h), kMakerWord);
                libusb_close(h);
            }
        }
        // The extra reference keeps the device valid after the list is freed below, which drops
        // the list's own references.
        if (take) candidates_.push_back(libusb_ref_device(d));
    }
    libusb_free_device_list(list, 1);
    count = static_cast<int>(candidates_.size());
    return kUsbOk;
}

// Takes an index into the list of the last EnumerateDevices. The current device is closed first,
// even when the new number turns out to be out of range.
UsbStatus LibusbDevice::OpenDevice(int deviceNumber) {
    CloseDevice();
    if (context_ == nullptr) return initStatus_;
    if (deviceNumber < 0 || deviceNumber >= static_cast<int>(candidates_.size()))
        return kUsbErrorNoDevice;
    return LibusbStatus(libusb_open(candidates_[static_cast<std::size_t>(deviceNumber)], &handle_));
}

void LibusbDevice::CloseDevice() {
    // Transfers still in flight use the handle, so reading has to end before the interface is
    // released and the handle closed.
    StopReading();
    ReleaseInterface();
    if (handle_ != nullptr) {
        libusb_close(handle_);
        handle_ = nullptr;
    }
}

UsbStatus LibusbDevice::GetStringDescriptor(int index, int languageId,
                                            std::vector<std::uint8_t>& descriptor) {
    descriptor.clear();
    if (handle_ == nullptr) return kUsbErrorNotOpen;
    unsigned char buf[256];
    const int n =
        libusb_get_string_descriptor(handle_, static_cast<std::uint8_t>(index),
                                     static_cast<std::uint16_t>(languageId), buf, sizeof buf);
    if (n < 0) return LibusbStatus(n);
    // The raw descriptor is returned, length and type bytes included.
    descriptor.assign(buf, buf + n);
    return kUsbOk;
}

UsbStatus LibusbDevice::ClaimInterface() {
    if (handle_ == nullptr) return kUsbErrorNotOpen;
    // The result is ignored because some platforms do not support detaching; the claim that
    // follows decides whether the interface can be used.
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    const int r = libusb_claim_interface(handle_, 0);
    claimed_ = r == 0;
    return LibusbStatus(r);
}

// May be called at any time: without a handle or a claim it merely clears the flag.
void LibusbDevice::ReleaseInterface() {
    if (handle_ != nullptr && claimed_) libusb_release_interface(handle_, 0);
    claimed_ = false;
}

UsbStatus LibusbDevice::VendorIn(std::uint8_t request, std::size_t length,
                                 std::vector<std::uint8_t>& reply) {
    reply.clear();
    if (handle_ == nullptr) return kUsbErrorNotOpen;
    // At least one byte, so that the pointer passed on is valid for a request of length 0.
    std::vector<unsigned char> buf(std::max<std::size_t>(length, 1));
    const int r = libusb_control_transfer(handle_, kVendorIn, request, 0, 0, buf.data(),
                                          static_cast<std::uint16_t>(length), kControlTimeoutMs);
    if (r < 0) return LibusbStatus(r);
    // The device may send less than was asked for; the reply has the size actually received.
    reply.assign(buf.begin(), buf.begin() + r);
    return kUsbOk;
}

UsbStatus LibusbDevice::VendorOut(std::uint8_t request, std::span<const std::uint8_t> payload) {
    if (handle_ == nullptr) return kUsbErrorNotOpen;
    // libusb takes a pointer to non-const bytes even for an outgoing transfer, hence the copy.
    std::vector<unsigned char> buf(payload.begin(), payload.end());
    const int r = libusb_control_transfer(
        handle_, kVendorOut, request, 0, 0, buf.empty() ? nullptr : buf.data(),
        static_cast<std::uint16_t>(buf.size()), kControlTimeoutMs);
    return r < 0 ? LibusbStatus(r) : kUsbOk;
}

// Called by libusb while it handles events, which happens in HandleEvents and StopReading but also
// during a synchronous control transfer. It therefore queues results and leaves calling the
// completion to HandleEvents.
void LibusbDevice::TransferDone(libusb_transfer* transfer) {
    auto* t = static_cast<Transfer*>(transfer->user_data);
    LibusbDevice* self = t->owner;
    if (self == nullptr) {
        // A transfer whose cancel outlived StopReading: ours to free now.
        libusb_free_transfer(transfer);
        delete t;
        return;
    }
    // Counted down before any early return, since StopReading waits for this counter to reach 0.
    --self->inFlight_;
    if (transfer->status == LIBUSB_TRANSFER_CANCELLED || !self->reading_) return;
    if (transfer->status == LIBUSB_TRANSFER_NO_DEVICE) {
        self->done_.push_back({kUsbErrorNoDevice, {}});
        return;  // nothing more will come
    }
    Done d;
    d.status = transfer->status == LIBUSB_TRANSFER_COMPLETED ? kUsbOk : kUsbErrorIo;
    if (d.status == kUsbOk)
        d.data.assign(transfer->buffer, transfer->buffer + transfer->actual_length);
    // The bytes were copied above because sending the transfer again lets libusb overwrite its
    // buffer.
    self->done_.push_back(std::move(d));
    // A failed transfer is not sent again: a stalled pipe would otherwise fail in a loop.
    if (transfer->status == LIBUSB_TRANSFER_COMPLETED && libusb_submit_transfer(transfer) == 0)
        ++self->inFlight_;
}

// Queues several transfers on one endpoint, so that another can receive while a finished one is
// being processed. An earlier read is stopped first, which also drops its undelivered results.
UsbStatus LibusbDevice::StartReading(std::uint8_t endpoint, std::size_t bufferSize, int buffers,
                                     Completion onComplete) {
    StopReading();
    if (handle_ == nullptr) return kUsbErrorNotOpen;
    // Bulk or interrupt, as the device describes the endpoint.
    unsigned char type = LIBUSB_TRANSFER_TYPE_BULK;
    // If the descriptor cannot be read or does not list the endpoint, the type stays bulk.
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(libusb_get_device(handle_), &config) == 0) {
        for (int i = 0; i < config->bNumInterfaces; ++i)
            for (int a = 0; a < config->interface[i].num_altsetting; ++a) {
                const auto& alt = config->interface[i].altsetting[a];
                for (int e = 0; e < alt.bNumEndpoints; ++e) {
                    if (alt.endpoint[e].bEndpointAddress == endpoint) {
                        // The low two bits of bmAttributes hold the transfer type: 2 is bulk, 3 is
                        // interrupt.
                        type = (alt.endpoint[e].bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_INTERRUPT
                                   ? LIBUSB_TRANSFER_TYPE_INTERRUPT
                                   : LIBUSB_TRANSFER_TYPE_BULK;
                    }
                }
            }
        libusb_free_config_descriptor(config);
    }
    completion_ = std::move(onComplete);
    // Set before the first submit, because TransferDone discards results while this is false.
    reading_ = true;
    UsbStatus status = kUsbOk;
    for (int i = 0; i < buffers; ++i) {
        auto t = std::make_unique<Transfer>();
        t->owner = this;
        t->buffer.resize(bufferSize);
        t->transfer = libusb_alloc_transfer(0);
        if (t->transfer == nullptr) {
            status = kUsbErrorIo;
            break;
        }
        // The timeout of 0 lets a transfer wait without limit for data. t.get() stays valid when
        // the unique_ptr moves into transfers_, as the object itself does not move.
        libusb_fill_bulk_transfer(t->transfer, handle_, endpoint, t->buffer.data(),
                                  static_cast<int>(bufferSize), &LibusbDevice::TransferDone,
                                  t.get(), 0);
        // The fill call has set the type to bulk, so this must come after it.
        t->transfer->type = type;
        const int r = libusb_submit_transfer(t->transfer);
        // Stored even when the submit failed, so that FreeTransfers releases it; inFlight_ counts
        // successful submits alone.
        transfers_.push_back(std::move(t));
        if (r != 0) {
            status = LibusbStatus(r);
            break;
        }
        ++inFlight_;
    }
    return status;
}

void LibusbDevice::StopReading() {
    if (transfers_.empty()) return;
    reading_ = false;
    for (auto& t : transfers_) {
        // Cancelling a transfer that is not in flight returns an error, which does not matter
        // here.
        if (t->transfer != nullptr) libusb_cancel_transfer(t->transfer);
    }
    // Cancelled transfers complete through the event loop; wait for them, but not forever.
    for (int i = 0; i < 100 && inFlight_ > 0; ++i) {
        // 10,000 microseconds per round; 100 rounds make about one second at most.
        timeval tv{0, 10000};
        libusb_handle_events_timeout_completed(context_, &tv, nullptr);
    }
    FreeTransfers();
    // Results that HandleEvents has not delivered yet are dropped.
    done_.clear();
    completion_ = nullptr;
}

void LibusbDevice::FreeTransfers() {
    if (inFlight_ == 0) {
        for (auto& t : transfers_) {
            if (t->transfer != nullptr) libusb_free_transfer(t->transfer);
        }
        transfers_.clear();
        return;
    }
    // Transfers whose cancel has not completed yet are not freed under the library's feet:
    // each frees itself when it completes.
    for (auto& t : transfers_) {
        // The null owner tells TransferDone to free the transfer and this object, so the
        // unique_ptr must give up ownership.
        t->owner = nullptr;
        (void)t.release();
    }
    transfers_.clear();
    // A later StartReading counts from 0 again; the abandoned transfers do not touch the counter,
    // because TransferDone returns before it for a null owner.
    inFlight_ = 0;
}

void LibusbDevice::HandleEvents(LinkClock& /*clock*/, int maxWaitMs) {
    if (done_.empty() && context_ != nullptr) {
        // Split into seconds and microseconds: 2500 ms gives 2 s and 500,000 us. Results already
        // queued are delivered without waiting.
        timeval tv{maxWaitMs / 1000, (maxWaitMs % 1000) * 1000};
        libusb_handle_events_timeout_completed(context_, &tv, nullptr);
    }
    while (!done_.empty() && completion_) {
        // Entry and callback are both held locally, because a completion that calls StopReading
        // clears done_ and completion_ while it is still running.
        Done d = std::move(done_.front());
        done_.pop_front();
        Completion c = completion_;
        c(d.status, d.data);
    }
}

// Sends the standard GET_DESCRIPTOR request. Type and index share the value field: type 3, index 1
// gives 0x0301.
UsbStatus LibusbDevice::GetDescriptor(std::uint8_t type, std::uint8_t index,
                                      std::uint16_t languageId, std::size_t length,
                                      std::vector<std::uint8_t>& descriptor) {
    descriptor.clear();
    if (handle_ == nullptr) return kUsbErrorNotOpen;
    std::vector<unsigned char> buf(std::clamp<std::size_t>(length, 1, 0xFFFF));
    const int r = libusb_control_transfer(
        handle_, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
        static_cast<std::uint16_t>((type << 8) | index), languageId, buf.data(),
        static_cast<std::uint16_t>(std::min<std::size_t>(length, 0xFFFF)), kControlTimeoutMs);
    if (r < 0) return LibusbStatus(r);
    descriptor.assign(buf.begin(), buf.begin() + r);
    return kUsbOk;
}

// For an incoming request data receives the reply; for an outgoing one it supplies the payload and
// is left unchanged.
UsbStatus LibusbDevice::ControlRequest(const UsbControlSetup& setup, std::size_t length,
                                       std::vector<std::uint8_t>& data) {
    if (handle_ == nullptr) return kUsbErrorNotOpen;
    // Direction in bit 7, type in bits 5 and 6, recipient below: in, type 2, recipient 0 gives
    // 0xC0.
    const auto requestType = static_cast<std::uint8_t>(
        (setup.in ? static_cast<unsigned>(LIBUSB_ENDPOINT_IN) : 0u) |
        (static_cast<unsigned>(setup.type) << 5) | static_cast<unsigned>(setup.recipient));
    if (setup.in) {
        std::vector<unsigned char> buf(std::clamp<std::size_t>(length, 1, 0xFFFF));
        data.clear();
        const int r = libusb_control_transfer(
            handle_, requestType, setup.request, setup.value, setup.index, buf.data(),
            static_cast<std::uint16_t>(std::min<std::size_t>(length, 0xFFFF)), kControlTimeoutMs);
        if (r < 0) return LibusbStatus(r);
        data.assign(buf.begin(), buf.begin() + r);
        return kUsbOk;
    }
    // The length field of a control request has 16 bits, so a larger payload is refused, not cut.
    if (data.size() > 0xFFFF) return kUsbErrorIo;
    const int r =
        libusb_control_transfer(handle_, requestType, setup.request, setup.value, setup.index,
                                data.empty() ? nullptr : data.data(),
                                static_cast<std::uint16_t>(data.size()), kControlTimeoutMs);
    return r < 0 ? LibusbStatus(r) : kUsbOk;
}

std::string LibusbDevice::ErrorText(UsbStatus status) {
    if ((status & 0xFFFFF000u) == kLibusbBase) {
        // Undoes LibusbStatus: 0xE0002004 has the low bits 4, which gives -4 again.
        return libusb_strerror(-static_cast<int>(status & 0xFFFu));
    }
    switch (status) {
        case kUsbErrorNoDevice:
            return "The device is not connected";
        case kUsbErrorNotOpen:
            return "The device is not open";
        case kUsbErrorNotSupported:
            return "Not supported by this USB stack";
        default:
            return "USB error";
    }
}

}  // namespace kvo
