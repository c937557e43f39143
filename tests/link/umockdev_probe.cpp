/*
 * Answers the usbdevfs ioctls of a process using libusb, so that a simulated probe looks like a
 * real device node. Each ioctl enters through OnIoctl, which takes the mutex and passes it to
 * Handle. Control transfers are answered by the probe while they are being submitted, whereas bulk
 * transfers wait in a queue. A vendor OUT request can load a stream of bytes, which later reap
 * calls copy into the waiting transfers of that endpoint.
 */
#include "tests/link/umockdev_probe.h"

#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <umockdev.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "link/qpx204/usb_commands.h"

namespace kvo::test {

namespace {

// In a control transfer the buffer begins with the 8-byte setup packet, and the data in either
// direction follows it.
constexpr std::uint8_t kSetupSize = 8;

// Two lowercase digits per byte, high half first: 0x1d becomes "1d". The device description below
// needs the descriptors in this form.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Device, configuration, interface 0 (vendor class) and the two bulk IN endpoints.
std::vector<std::uint8_t> Descriptors() {
    // Multi-byte values are little-endian, so vendor 0x1d50 is stored as 50 1d. The 32 in the
    // configuration is the total of its parts, 9 + 9 + 7 + 7, and must change together with the
    // endpoint count if an endpoint is added.
    return {
        18,
        1,
        0x00,
        0x02,
        0xFF,
        0x00,
        0x00,
        64,  // USB 2.0, vendor class
        MockedUsbProbe::kVendorId & 0xFF,
        MockedUsbProbe::kVendorId >> 8,  //
        MockedUsbProbe::kProductId & 0xFF,
        MockedUsbProbe::kProductId >> 8,  //
        0x00,
        0x01,
        0,
        1,
        0,
        1,  // product string 1
        9,
        2,
        32,
        0,
        1,
        1,
        0,
        0x80,
        50,  // configuration
        9,
        4,
        0,
        0,
        2,
        0xFF,
        0,
        0,
        0,  // interface 0
        7,
        5,
        0x81,
        2,
        64,
        0,
        0,  // memory pipe
        7,
        5,
        0x82,
        2,
        64,
        0,
        0,  // header pipe
    };
}

}  // namespace

MockedUsbProbe::MockedUsbProbe(sim::SimUsbProbe& probe, std::string productName)
    : probe_(probe), productName_(std::move(productName)) {
    testbed_ = umockdev_testbed_new();
    handler_ = umockdev_ioctl_base_new();
    // The handler keeps a plain pointer to this object, so the object must stay at its address for
    // as long as ioctls can arrive.
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&MockedUsbProbe::OnIoctl), this);
    if (!umockdev_testbed_attach_ioctl(testbed_, "/dev/bus/usb/001/002", handler_, nullptr)) {
        throw std::runtime_error("cannot attach the ioctl handler");
    }
    // Bus 1 and device 2 appear in the node name, the properties and the attributes, and must
    // agree with the path the handler was attached to. The doubled backslash leaves an escaped
    // newline inside the attribute value, while the plain one ends the line.
    const std::string device =
        "P: /devices/pci0000:00/usb1/1-1\n"
        "N: bus/usb/001/002\n"
        "E: SUBSYSTEM=usb\n"
        "E: DEVTYPE=usb_device\n"
        "E: DRIVER=usb\n"
        "E: BUSNUM=001\n"
        "E: DEVNUM=002\n"
        "E: DEVNAME=/dev/bus/usb/001/002\n"
        "A: busnum=1\\n\n"
        "A: devnum=2\\n\n"
        "A: speed=12\\n\n"
        "A: bConfigurationValue=1\\n\n"
        "H: descriptors=" +
        Hex(Descriptors()) + "\n";
    umockdev_testbed_add_from_string(testbed_, device.c_str(), nullptr);
}

MockedUsbProbe::~MockedUsbProbe() {
    // Each queued entry holds a reference to its data. Transfers that were never reaped still have
    // theirs, so it is dropped here.
    for (Urb& u : urbs_) umockdev_ioctl_data_unref(u.data);
    g_object_unref(handler_);
    g_object_unref(testbed_);
}

std::vector<std::uint8_t> MockedUsbProbe::VendorRequests() const {
    // The list grows inside the ioctl handler, so the copy is made under the same lock.
    std::lock_guard<std::mutex> lock(mutex_);
    return vendorRequests_;
}

int MockedUsbProbe::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, MockedUsbProbe* self) {
    // The lock covers all of Handle and its helpers. They must not take it again, because
    // std::mutex is not recursive and the call would deadlock.
    std::lock_guard<std::mutex> lock(self->mutex_);
    return self->Handle(client) ? TRUE : FALSE;
}

bool MockedUsbProbe::Handle(UMockdevIoctlClient* client) {
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
            *reinterpret_cast<guint32*>(d->data) =
                USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
            g_object_unref(d);
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
        // These have no effect on the simulated probe, so reporting success is enough.
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE:
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESET:
        case USBDEVFS_RESETEP:
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        case USBDEVFS_IOCTL:  // kernel driver queries: none attached
        case USBDEVFS_GETDRIVER:
            umockdev_ioctl_client_complete(client, -1, ENODATA);
            return true;
        // ENOTTY tells libusb that the combined call isn't supported, and it falls back to
        // detaching and claiming separately.
        case USBDEVFS_DISCONNECT_CLAIM:
            umockdev_ioctl_client_complete(client, -1, ENOTTY);
            return true;
        case USBDEVFS_SUBMITURB:
            return SubmitUrb(client, arg);
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY:
            return ReapUrb(client, arg);
        case USBDEVFS_DISCARDURB:
            return DiscardUrb(client, arg);
        default:
            return false;
    }
}

bool MockedUsbProbe::SubmitUrb(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    // The argument is a pointer to the transfer, which in turn points to its buffer, so two steps
    // are needed. The first result stays in the queue until the transfer is reaped.
    UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
    UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
        urbData, offsetof(usbdevfs_urb, buffer), static_cast<gsize>(urb->buffer_length), nullptr);
    Urb entry;
    entry.data = urbData;
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
        std::uint8_t* b = buffer->data;
        const std::uint8_t requestType = b[0], request = b[1];
        const int value = b[2] | (b[3] << 8);
        const std::size_t length = static_cast<std::size_t>(b[6] | (b[7] << 8));
        std::vector<std::uint8_t> reply;
        int status = 0;
        if (requestType == 0x80 && request == 6 && (value >> 8) == 3) {
            // String descriptors: the language list, or the product name.
            if ((value & 0xFF) == 0) {
                reply = {4, 3, 0x09, 0x04};
            } else if ((value & 0xFF) == 1) {
                // The length byte counts the 2-byte head and two bytes per character: a 5-letter
                // name gives 12. It holds names of up to 126 characters, and the zero high bytes
                // suit ASCII only.
                reply = {static_cast<std::uint8_t>(2 + productName_.size() * 2), 3};
                for (char c : productName_) {
                    reply.push_back(static_cast<std::uint8_t>(c));
                    reply.push_back(0);
                }
            } else {
                status = -EPIPE;
            }
        } else if (requestType == 0xC0) {
            vendorRequests_.push_back(request);
            if (probe_.VendorIn(request, length, reply) != kUsbOk) status = -EPIPE;
        } else if (requestType == 0x40) {
            vendorRequests_.push_back(request);
            const std::span<const std::uint8_t> payload(b + kSetupSize, length);
            if (probe_.VendorOut(request, payload) != kUsbOk) status = -EPIPE;
            // The probe may have started a stream in answer to this request. Endpoint 0 means it
            // has not; otherwise the new stream replaces the old one and is read from its start.
            sim::SimStream stream = probe_.TakeStream();
            if (stream.endpoint != 0) {
                streamEndpoint_ = stream.endpoint;
                stream_ = std::move(stream.bytes);
                streamPos_ = 0;
            }
        } else {
            status = -EPIPE;
        }
        // The caller's buffer has room for only the requested length after the setup packet, so a
        // longer reply is cut before copying.
        if (reply.size() > length) reply.resize(length);
        std::memcpy(b + kSetupSize, reply.data(), reply.size());
        urb->actual_length = static_cast<int>(reply.size());
        // A refused request shows up as -EPIPE in the transfer's status, while the submit ioctl
        // itself still succeeds.
        urb->status = status;
        entry.done = true;
        entry.status = status;
    }
    g_object_unref(buffer);
    urbs_.push_back(entry);
    // Counted after the new entry is queued, so it is included if it is a bulk transfer. Control
    // transfers are already done and add nothing.
    int inFlight = 0;
    for (const Urb& u : urbs_) inFlight += u.done ? 0 : 1;
    maxInFlight_ = std::max(maxInFlight_, inFlight);
    umockdev_ioctl_client_complete(client, 0, 0);
    return true;
}

// Hands out the stream in the order of submission. With 150 bytes and buffers of 64, three
// transfers get 64, 64 and 22 bytes; a fourth stays pending.
void MockedUsbProbe::FillPending() {
    for (Urb& u : urbs_) {
        if (u.done) continue;
        auto* urb = reinterpret_cast<usbdevfs_urb*>(u.data->data);
        if (urb->endpoint != streamEndpoint_ || streamPos_ >= stream_.size()) continue;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(urb->buffer_length),
                                                    stream_.size() - streamPos_);
        // The process shares our address space: the buffer pointer is valid here.
        std::memcpy(urb->buffer, stream_.data() + streamPos_, n);
        streamPos_ += n;
        urb->actual_length = static_cast<int>(n);
        urb->status = 0;
        u.done = true;
    }
}

bool MockedUsbProbe::ReapUrb(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    FillPending();
    // Takes the oldest finished transfer, not simply the first in the queue, so a control transfer
    // can overtake bulk transfers still waiting for data.
    for (auto it = urbs_.begin(); it != urbs_.end(); ++it) {
        if (!it->done) continue;
        UMockdevIoctlData* ptr = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
        umockdev_ioctl_data_set_ptr(ptr, 0, it->data);
        g_object_unref(ptr);
        umockdev_ioctl_data_unref(it->data);
        urbs_.erase(it);
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    umockdev_ioctl_client_complete(client, -1, EAGAIN);  // nothing to reap: the probe is silent
    return true;
}

bool MockedUsbProbe::DiscardUrb(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    // Here the argument is the address of the transfer itself, which is compared with the client
    // address kept for each entry.
    const gulong address = reinterpret_cast<gulong>(*reinterpret_cast<void**>(arg->data));
    for (Urb& u : urbs_) {
        if (u.data->client_addr == address && !u.done) {
            // The entry stays in the queue marked as done, because libusb completes a cancelled
            // transfer only when it is reaped. An unknown or already finished transfer gets EINVAL
            // below.
            reinterpret_cast<usbdevfs_urb*>(u.data->data)->status = -ENOENT;
            u.done = true;
            umockdev_ioctl_client_complete(client, 0, 0);
            return true;
        }
    }
    umockdev_ioctl_client_complete(client, -1, EINVAL);
    return true;
}

}  // namespace kvo::test
