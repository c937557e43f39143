#include "probes/tern3_links.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "flows/tern3_settings.h"
#include "sim/sim_usb_device.h"
#include "sim/tern3.h"

namespace kvo {

// ---- The links ---------------------------------------------------------------------------

Tern3Links::Tern3Links(std::unique_ptr<UsbDevice> device, LinkClock& clock,
                       const std::filesystem::path& workingDirectory,
                       std::function<void(std::string_view)> warn)
    : clock_(clock), device_(std::move(device)) {
    link_ = std::make_unique<UsbLink>(*device_, clock_, workingDirectory, std::move(warn));
    probe_ = std::make_unique<tern3::UsbProbe>(*link_);
}

Tern3Links::~Tern3Links() {
    // The link lets go of the device before the device (and the probe behind it) goes.
    probe_.reset();
    link_.reset();
    device_.reset();
}

sim::SimUsbDevice* Tern3Links::SimulatedDevice() {
    return simProbe_ ? static_cast<sim::SimUsbDevice*>(device_.get()) : nullptr;
}

namespace {

void LoadTern3Replay(sim::Tern3& probe, const Tern3LinkOptions& options) {
    CheckReplayParameters(options.replayParameters);
    tern3::ProbeValues values;
    LoadTern3Parameters(IniDocument::Load(options.replayParameters), values);
    probe.LoadReplay(values.header, ReadReplayDump(options.replayDump));
    probe.SetCounting(values.period, values.cycles);
}

}  // namespace

std::unique_ptr<Tern3Links> OpenTern3Links(const Tern3LinkOptions& options, LinkClock& clock) {
    if (options.source == Tern3Source::Hardware) {
        return std::make_unique<Tern3Links>(HardwareUsbDevice(options.usbFilter), clock,
                                            options.workingDirectory, options.warn);
    }
    auto probe = std::make_unique<sim::Tern3>(clock);
    switch (options.source) {
        case Tern3Source::Replay:
            LoadTern3Replay(*probe, options);
            probe->eraseHeaderMs = probe->eraseMemoryMs = 0;
            break;
        case Tern3Source::Demo: {
            // Two weeks of quarter-hours ending now; erases as long as a user can watch, and a
            // short settling time so that a calibration shows its first point soon.
            constexpr int kDemoRecords = 4 * 24 * 14;
            const DateTime now = probe->Clock();
            const DateTime start =
                FromSeconds(ToSeconds(now) - static_cast<std::int64_t>(kDemoRecords) * 900);
            probe->GenerateCampaign(kDemoRecords, 900, 1,
                                    DateTime{start.year, start.month, start.day, start.hour, 0, 0});
            probe->Header()[tern3::kSettlingField] = "5";
            probe->eraseHeaderMs = 1500;
            probe->eraseMemoryMs = 4000;
            break;
        }
        default:
            // A campaign of quarter-hours ending two days ago, and erases at full speed.
            probe->GenerateCampaign(options.simulatedRecords, 900, 1,
                                    DateTime{2026, 11, 23, 12, 0, 0});
            probe->eraseHeaderMs = probe->eraseMemoryMs = 0;
            break;
    }
    auto device = std::make_unique<sim::SimUsbDevice>(*probe);
    if (options.source == Tern3Source::Demo) {
        device->buffersPerPoll = 4;  // a read a user can watch
        device->pacingMs = 5;
    }
    auto links = std::make_unique<Tern3Links>(std::move(device), clock, options.workingDirectory,
                                              options.warn);
    links->simProbe_ = std::move(probe);
    return links;
}

}  // namespace kvo
