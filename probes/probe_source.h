#pragma once
// What every probe's links can be opened on, and the pieces the probes' factories share: the
// real USB device, the replay's files.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "link/usb_device.h"

namespace kvo {

enum class ProbeSource {
    Hardware,   // libusb (and the machine's serial ports, for a probe that has a serial link)
    Simulated,  // a simulated probe holding a generated campaign, at full speed
    Replay,     // a simulated probe holding a given parameter set and raw memory dump
    Demo,       // a generated campaign ending now, read at a pace a user can watch
};

// The real probes' USB stack, with its device selection.
std::unique_ptr<UsbDevice> HardwareUsbDevice(const UsbDeviceFilter& filter);

// A replay's parameter file must be a file; IoError naming it otherwise.
void CheckReplayParameters(const std::filesystem::path& parameters);
// The raw memory dump a replayed probe holds. IoError when it cannot be read.
std::vector<std::uint8_t> ReadReplayDump(const std::filesystem::path& dump);

}  // namespace kvo
