#pragma once
// The program's probe links, built once: USB (a real probe through libusb, or the built-in
// simulated one in demo mode) and the serial link; CommMode picks between them.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "link/comm_settings.h"
#include "link/link_clock.h"
#include "link/serial_link.h"
#include "link/serial_port.h"
#include "link/usb_device.h"
#include "link/usb_probe_link.h"

namespace kvo {

namespace sim {
class Qpx204;
}

class ProbeLinks {
public:
    // `usbDevice` and `serialPort` are the stacks to use; `warn` shows the transport's warnings.
    ProbeLinks(std::unique_ptr<UsbDevice> usbDevice, std::unique_ptr<SerialPort> serialPort,
               LinkClock& clock, std::filesystem::path workingDirectory,
               std::function<void(std::string_view)> warn);
    ~ProbeLinks();

    CommMode mode = CommMode::Serial;
    ProbeLink& ForCommands();
    UsbLink& Usb() { return *usbLink_; }
    SerialLink& Serial() { return *serialLink_; }
    LinkClock& Clock() { return clock_; }

    // Demo mode: the built-in simulated probe on USB.
    static std::unique_ptr<ProbeLinks> Demo(LinkClock& clock, std::filesystem::path workingDirectory,
                                            std::function<void(std::string_view)> warn);
    sim::Qpx204* DemoProbe() { return demoProbe_.get(); }

private:
    LinkClock& clock_;
    std::unique_ptr<sim::Qpx204> demoProbe_;
    std::unique_ptr<UsbDevice> usbDevice_;
    std::unique_ptr<SerialPort> serialPort_;
    std::unique_ptr<UsbLink> usbLink_;
    std::unique_ptr<UsbProbeLink> usbProbe_;
    std::unique_ptr<SerialLink> serialLink_;
    std::unique_ptr<SerialProbeLink> serialProbe_;
};

}  // namespace kvo
