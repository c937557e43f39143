#pragma once
// The QPX204's links of a program, opened from its options: USB (a real probe through libusb,
// or a simulated probe: generated, replaying a parameter file and a dump, or the paced demo)
// and the serial link; CommMode picks between them for each command.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "link/comm_settings.h"
#include "link/link_clock.h"
#include "link/probe_link.h"
#include "link/qpx204/serial_link.h"
#include "link/qpx204/usb_probe_link.h"
#include "link/serial_port.h"
#include "link/usb_device.h"
#include "probes/probe_source.h"

namespace kvo {

namespace sim {
class Qpx204;
}

struct ProbeLinkOptions {
    ProbeSource source = ProbeSource::Hardware;
    std::filesystem::path workingDirectory;
    // Hardware: the serial port to use; with one, commands go over the serial link.
    std::optional<std::string> serialPort;
    UsbDeviceFilter usbFilter;
    // Replay: the ".par" file and the dump the probe holds.
    std::filesystem::path replayParameters;
    std::filesystem::path replayDump;
    // Shows the transport's warnings.
    std::function<void(std::string_view)> warn;
};

class ProbeLinks {
  public:
    // `usbDevice` and `serialPort` are the stacks to use.
    ProbeLinks(std::unique_ptr<UsbDevice> usbDevice, std::unique_ptr<SerialPort> serialPort,
               LinkClock& clock, std::filesystem::path workingDirectory,
               std::function<void(std::string_view)> warn);
    ~ProbeLinks();

    CommMode mode = CommMode::Serial;
    ProbeLink& ForCommands();
    UsbLink& Usb() { return *usbLink_; }
    SerialLink& Serial() { return *serialLink_; }
    LinkClock& Clock() { return clock_; }
    // The simulated probe behind the USB link, if any.
    sim::Qpx204* SimulatedProbe() { return simProbe_.get(); }
    // The serial port's own words after it could not be opened; empty otherwise.
    std::string SerialErrorText() const;

  private:
    friend std::unique_ptr<ProbeLinks> OpenProbeLinks(const ProbeLinkOptions&, LinkClock&);
    LinkClock& clock_;
    std::unique_ptr<sim::Qpx204> simProbe_;
    std::unique_ptr<UsbDevice> usbDevice_;
    std::unique_ptr<SerialPort> serialPort_;
    std::unique_ptr<UsbLink> usbLink_;
    std::unique_ptr<UsbProbeLink> usbProbe_;
    std::unique_ptr<SerialLink> serialLink_;
    std::unique_ptr<SerialProbeLink> serialProbe_;
};

// Opens the links the options ask for. Throws IoError for a replay whose files cannot be
// read, and ConversionError/Error for a parameter file with a bad N.
std::unique_ptr<ProbeLinks> OpenProbeLinks(const ProbeLinkOptions& options, LinkClock& clock);

}  // namespace kvo
