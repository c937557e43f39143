#pragma once
// A byte channel over a serial port, as every probe's command set uses it: time-outs, flush,
// counted reads and writes, reads up to a stop byte, and delays through the link clock.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "link/link_clock.h"
#include "link/serial_port.h"

namespace kvo {

// Raised inside the link when the port itself fails (PortLostMessage, link/link_messages.h).
class PortError : public Error {
  public:
    using Error::Error;
};

class SerialChannel {
  public:
    SerialChannel(SerialPort& port, LinkClock& clock, std::filesystem::path workingDirectory);

    void SetPortName(std::string name) { portName_ = std::move(name); }
    const std::string& PortName() const { return portName_; }
    SerialPort& Port() { return port_; }
    LinkClock& Clock() { return clock_; }
    const std::filesystem::path& WorkingDirectory() const { return workingDirectory_; }

    void Delay(int ms) { clock_.WaitMs(ms); }
    void SetTimeOuts(int t);
    void ComPortFlush();
    void ComPortWriteStr(std::string_view s);
    std::string ComPortReadStr(std::size_t count);
    // Reads single bytes until `stop` (not kept) or `bound` bytes; false when the bound or a
    // time-out came first.
    bool ReadUntil(char stop, std::size_t bound, std::string& kept, bool skipCrLf = false);

  protected:
    SerialPort& port_;
    LinkClock& clock_;
    std::filesystem::path workingDirectory_;
    std::string portName_ = "COM1";
    SerialTimeouts timeouts_;
    int boundMs_ = 0;  // overall bound of a read with no per-byte time-out (0: none)
};

}  // namespace kvo
