/*
 * Builds the USB and serial stacks side by side and hands out the one that the current mode
 * selects. Each stack is layered: a device or port, a link over it, and a probe link on top, each
 * holding on to the one below. Demo() fills the same structure with a simulated USB probe and a
 * serial port that refuses everything.
 */
#include "shell/probe_links.h"

#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"

namespace kvo {

ProbeLinks::ProbeLinks(std::unique_ptr<UsbDevice> usbDevice, std::unique_ptr<SerialPort> serialPort,
                       LinkClock& clock, std::filesystem::path workingDirectory,
                       std::function<void(std::string_view)> warn)
    : clock_(clock), usbDevice_(std::move(usbDevice)), serialPort_(std::move(serialPort)) {
    // The constructor's pointers are empty after the moves above, so the links are built on the
    // members. Each link must exist before the probe link that wraps it.
    usbLink_ = std::make_unique<UsbLink>(*usbDevice_, clock_, workingDirectory, std::move(warn));
    usbProbe_ = std::make_unique<UsbProbeLink>(*usbLink_);
    serialLink_ = std::make_unique<SerialLink>(*serialPort_, clock_, workingDirectory);
    serialProbe_ = std::make_unique<SerialProbeLink>(*serialLink_);
}

// Defaulted here, where sim::Qpx204 is a complete type; the header only declares it. Members go in
// reverse order, so probe links go before links, links before devices, and the simulated device
// before demoProbe_.
ProbeLinks::~ProbeLinks() = default;

ProbeLink& ProbeLinks::ForCommands() {
    // The mode is looked up on every call, so a change takes effect at the next command.
    if (LinkForCommands(mode) == LinkKind::Serial) return *serialProbe_;
    return *usbProbe_;
}

std::unique_ptr<ProbeLinks> ProbeLinks::Demo(LinkClock& clock, std::filesystem::path workingDirectory,
                                             std::function<void(std::string_view)> warn) {
    auto probe = std::make_unique<sim::Qpx204>(clock);
    // Three weeks of a three-sensor campaign, every 15 minutes, ending now.
    const DateTime now = probe->Clock();
    // 4 an hour x 24 x 21 days = 2016 records; at 15 minutes each they span 1,814,400 seconds. The
    // start is then cut to the full hour.
    const int records = 4 * 24 * 21;
    const DateTime start = FromSeconds(ToSeconds(now) - static_cast<std::int64_t>(records) * 15 * 60);
    probe->GenerateCampaign(3, records, 15, DateTime{start.year, start.month, start.day, start.hour, 0, 0});
    probe->eraseHeaderMs = 1500;
    probe->eraseMemoryMs = 4000;
    auto device = std::make_unique<sim::SimUsbDevice>(*probe);
    device->buffersPerPoll = 8;  // about 100 KB a second: a read a user can watch
    device->pacingMs = 5;
    // Stands in for the serial port so that the serial stack can still be built; opening it fails
    // and reports the text below.
    class NoSerial : public SerialPort {
    public:
        bool Open(const std::string&) override { return false; }
        void Close() override {}
        bool IsOpen() const override { return false; }
        bool Write(std::string_view) override { return false; }
        std::string Read(std::size_t, const SerialTimeouts&, int) override { return {}; }
        std::size_t BytesWaiting(int) override { return 0; }
        bool Failed() const override { return true; }
        std::string ErrorText() const override { return "no serial port in demo mode"; }
    };
    auto links = std::make_unique<ProbeLinks>(std::move(device), std::make_unique<NoSerial>(), clock,
                                              std::move(workingDirectory), std::move(warn));
    // The simulated device was built on this probe, so the probe must live as long as the links.
    // Moving the pointer leaves the object at its address.
    links->demoProbe_ = std::move(probe);
    // The default mode is Serial, which would lead to the port that never opens.
    links->mode = CommMode::Usb;
    return links;
}

}  // namespace kvo
