#pragma once
// The seam between the serial link and a serial port: Qt SerialPort for real ports and
// pseudo-terminals. Reads and writes block; every read has a bound.

#include <cstddef>
#include <string>
#include <string_view>

namespace kvo {

// Read time-outs in the classic form: `interval` between two bytes once the first arrived,
// and `multiplier` per requested byte plus `constant` for the whole read. All zero: no
// time-out at all (callers then pass a bound of their own to Read).
struct SerialTimeouts {
    int interval = 100;
    int multiplier = 100;
    int constant = 1000;
};

class SerialPort {
  public:
    virtual ~SerialPort() = default;
    // 19200 baud, 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS off.
    // False with ErrorText() when the port cannot be opened.
    virtual bool Open(const std::string& name) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Writes all bytes and waits until they are sent. False on a port failure.
    virtual bool Write(std::string_view bytes) = 0;
    // Waits until `count` bytes arrived or the time-outs passed; returns what arrived. With
    // no time-outs it waits at most `boundMs`. Sets Failed() on a port failure.
    virtual std::string Read(std::size_t count, const SerialTimeouts& timeouts, int boundMs) = 0;
    // The same, appending to `out`; returns the number of bytes appended.
    virtual std::size_t ReadAppend(std::string& out, std::size_t count,
                                   const SerialTimeouts& timeouts, int boundMs) {
        const std::string got = Read(count, timeouts, boundMs);
        out += got;
        return got.size();
    }
    // Bytes received and not yet read; waits at most `waitMs` for the first one.
    virtual std::size_t BytesWaiting(int waitMs = 0) = 0;
    virtual bool Failed() const = 0;
    virtual std::string ErrorText() const = 0;
};

}  // namespace kvo
