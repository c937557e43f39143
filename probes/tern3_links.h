#pragma once
// The links to a TERN3: a real probe through libusb, or a simulated one (generated, replaying a
// parameter set and a dump, or the paced demo).

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "link/link_clock.h"
#include "link/tern3/usb_commands.h"
#include "link/usb_device.h"
#include "link/usb_transport.h"
#include "probes/probe_source.h"

namespace kvo {

namespace sim {
class Tern3;
class SimUsbDevice;
}  // namespace sim

// The sources are those of every probe (probes/probe_source.h).
using Tern3Source = ProbeSource;

struct Tern3LinkOptions {
    Tern3Source source = Tern3Source::Hardware;
    std::filesystem::path workingDirectory;  // where "read.tmp" goes
    UsbDeviceFilter usbFilter;
    // Simulated: the measurements in memory (0: an empty memory).
    int simulatedRecords = 96;
    // Replay: the parameter set (section "Header" of an ini file, as "tern3.ini" keeps it)
    // and the raw memory dump ("meas.tmp") the probe holds.
    std::filesystem::path replayParameters;
    std::filesystem::path replayDump;
    // Shows the transport's warnings.
    std::function<void(std::string_view)> warn;
};

class Tern3Links {
  public:
    Tern3Links(std::unique_ptr<UsbDevice> device, LinkClock& clock,
               const std::filesystem::path& workingDirectory,
               std::function<void(std::string_view)> warn);
    ~Tern3Links();
    Tern3Links(const Tern3Links&) = delete;
    Tern3Links& operator=(const Tern3Links&) = delete;

    tern3::UsbProbe& Probe() { return *probe_; }
    UsbLink& Link() { return *link_; }
    LinkClock& Clock() { return clock_; }
    // The simulated probe and its USB front end, if any.
    sim::Tern3* SimulatedProbe() { return simProbe_.get(); }
    sim::SimUsbDevice* SimulatedDevice();

  private:
    friend std::unique_ptr<Tern3Links> OpenTern3Links(const Tern3LinkOptions&, LinkClock&);
    LinkClock& clock_;
    std::unique_ptr<sim::Tern3> simProbe_;  // before the device that serves it
    std::unique_ptr<UsbDevice> device_;
    std::unique_ptr<UsbLink> link_;
    std::unique_ptr<tern3::UsbProbe> probe_;
};

// Opens the link the options ask for. Throws IoError for replay files that cannot be read and
// ConversionError for a replayed period or cycles that are no whole number.
std::unique_ptr<Tern3Links> OpenTern3Links(const Tern3LinkOptions& options, LinkClock& clock);

}  // namespace kvo
