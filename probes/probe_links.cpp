/*
 * Builds the USB and serial links to a QPX204 and picks the one that carries commands.
 * OpenProbeLinks chooses the devices: real ones, or a simulated probe filled with a campaign or a
 * replay behind a simulated USB device, with a serial port that refuses everything. ProbeLinks
 * owns the whole stack, each link working on a device held by the same object. The public mode
 * then decides, at each ForCommands call, which link is returned.
 */
#include "probes/probe_links.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "common/errors.h"
#include "link/backends/qt_serial_port.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"

namespace kvo {

namespace {

// The serial side of a simulated probe: there is none (serve one with probesim instead).
class NoSerialPort : public SerialPort {
  public:
    bool Open(const std::string&) override { return false; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    bool Write(std::string_view) override { return false; }
    std::string Read(std::size_t, const SerialTimeouts&, int) override { return {}; }
    std::size_t BytesWaiting(int) override { return 0; }
    bool Failed() const override { return true; }
    std::string ErrorText() const override {
        return KVO_TR_NOOP("kvo::Messages", "no serial port beside a simulated probe");
    }
};

// Three weeks of a three-sensor campaign, every 15 minutes, from `start`.
constexpr int kCampaignRecords = 4 * 24 * 21;

// Both files are read and the sensor count is checked before the probe is touched, so an exception
// from any of them leaves it unloaded.
void LoadReplay(sim::Qpx204& probe, const ProbeLinkOptions& options) {
    CheckReplayParameters(options.replayParameters);
    ParameterBlock block;
    block.LoadParameterFile(options.replayParameters);
    const std::vector<std::uint8_t> bytes = ReadReplayDump(options.replayDump);
    block.SensorCount();  // refuse a bad N before the probe holds it
    probe.LoadReplay(block, bytes);
}

// The simulated QPX204 the options describe, with its USB front end.
std::unique_ptr<sim::SimUsbDevice> SimulatedQpx204(sim::Qpx204& probe,
                                                   const ProbeLinkOptions& options) {
    switch (options.source) {
        case ProbeSource::Replay:
            LoadReplay(probe, options);
            break;
        case ProbeSource::Demo: {
            const DateTime now = probe.Clock();
            // 2016 records of 15 minutes are 21 days. Minutes and seconds are dropped below, so a
            // clock at 14:37 gives a start at 14:00 three weeks earlier, and the campaign never
            // runs past the present.
            const DateTime start =
                FromSeconds(ToSeconds(now) - static_cast<std::int64_t>(kCampaignRecords) * 15 * 60);
            probe.GenerateCampaign(3, kCampaignRecords, 15,
                                   DateTime{start.year, start.month, start.day, start.hour, 0, 0});
            probe.eraseHeaderMs = 1500;
            probe.eraseMemoryMs = 4000;
            break;
        }
        default:
            // The start is fixed, not taken from the probe's clock as in the demo.
            probe.GenerateCampaign(3, kCampaignRecords, 15, DateTime{2026, 11, 23, 12, 0, 0});
            probe.eraseHeaderMs = probe.eraseMemoryMs = 0;  // at full speed
            break;
    }
    auto device = std::make_unique<sim::SimUsbDevice>(probe);
    if (options.source == ProbeSource::Demo) {
        device->buffersPerPoll = 8;  // about 100 KB a second: a read a user can watch
        device->pacingMs = 5;
    }
    return device;
}

}  // namespace

ProbeLinks::ProbeLinks(std::unique_ptr<UsbDevice> usbDevice, std::unique_ptr<SerialPort> serialPort,
                       LinkClock& clock, std::filesystem::path workingDirectory,
                       std::function<void(std::string_view)> warn)
    : clock_(clock), usbDevice_(std::move(usbDevice)), serialPort_(std::move(serialPort)) {
    // The links take references to the devices, which the initializer list has already moved into
    // the members. workingDirectory is needed again for the serial link and so is not moved; warn
    // goes to the USB link alone.
    usbLink_ = std::make_unique<UsbLink>(*usbDevice_, clock_, workingDirectory, std::move(warn));
    usbProbe_ = std::make_unique<UsbProbeLink>(*usbLink_);
    serialLink_ = std::make_unique<SerialLink>(*serialPort_, clock_, workingDirectory);
    serialProbe_ = std::make_unique<SerialProbeLink>(*serialLink_);
}

// Defined here because the header only forward-declares sim::Qpx204, which unique_ptr must see
// complete to delete. Members are destroyed in reverse order of declaration: links, then devices,
// then the simulated probe, so keep that order in the class.
ProbeLinks::~ProbeLinks() = default;

ProbeLink& ProbeLinks::ForCommands() {
    // The mode is read afresh at each call, so a reference kept from an earlier call does not
    // follow a later change of mode.
    if (LinkForCommands(mode) == LinkKind::Serial) return *serialProbe_;
    return *usbProbe_;
}

std::string ProbeLinks::SerialErrorText() const {
    if (mode != CommMode::Serial || serialPort_->ErrorText().empty()) return {};
    return serialLink_->PortName() + ": " + serialPort_->ErrorText();
}

std::unique_ptr<ProbeLinks> OpenProbeLinks(const ProbeLinkOptions& options, LinkClock& clock) {
    if (options.source == ProbeSource::Hardware) {
        auto links = std::make_unique<ProbeLinks>(HardwareUsbDevice(options.usbFilter),
                                                  std::make_unique<QtSerialPort>(), clock,
                                                  options.workingDirectory, options.warn);
        links->mode = options.serialPort ? CommMode::Serial : CommMode::Usb;
        if (options.serialPort) links->Serial().SetPortName(*options.serialPort);
        return links;
    }
    auto probe = std::make_unique<sim::Qpx204>(clock);
    auto device = SimulatedQpx204(*probe, options);
    auto links = std::make_unique<ProbeLinks>(std::move(device), std::make_unique<NoSerialPort>(),
                                              clock, options.workingDirectory, options.warn);
    // Moving the unique_ptr leaves the probe at the same address, so the reference given to the
    // device stays valid. If something throws before this, the locals unwind with the device going
    // before the probe.
    links->simProbe_ = std::move(probe);
    // The default mode is Serial, which would send commands to NoSerialPort.
    links->mode = CommMode::Usb;
    return links;
}

}  // namespace kvo
