/*
 * Wraps the serial port's reads and writes so that a failed port raises PortError, while silence
 * only gives a short or empty result. Callers can thus tell a lost port from a probe that does not
 * answer.
 */
#include "link/serial_channel.h"

#include "link/link_messages.h"

namespace kvo {

SerialChannel::SerialChannel(SerialPort& port, LinkClock& clock,
                             std::filesystem::path workingDirectory)
    : port_(port), clock_(clock), workingDirectory_(std::move(workingDirectory)) {}

void SerialChannel::SetTimeOuts(int t) {
    timeouts_ = SerialTimeouts{t, t, 10 * t};
}

void SerialChannel::ComPortFlush() {
    // Asks again after each read, so bytes that arrive during the flush are dropped too.
    while (port_.BytesWaiting(0) > 0) {
        port_.Read(port_.BytesWaiting(0), timeouts_, 0);
        if (port_.Failed()) throw PortError(PortLostMessage(portName_, port_.ErrorText()));
    }
}

void SerialChannel::ComPortWriteStr(std::string_view s) {
    if (!port_.Write(s)) throw PortError(PortLostMessage(portName_, port_.ErrorText()));
}

std::string SerialChannel::ComPortReadStr(std::size_t count) {
    std::string s = port_.Read(count, timeouts_, boundMs_);
    if (port_.Failed()) throw PortError(PortLostMessage(portName_, port_.ErrorText()));
    return s;
}

bool SerialChannel::ReadUntil(char stop, std::size_t bound, std::string& kept, bool skipCrLf) {
    kept.clear();
    for (std::size_t i = 0; i < bound; ++i) {
        const std::string c = ComPortReadStr(1);
        if (c.empty()) return false;  // the probe went silent
        // The stop test precedes the CR/LF skip, so '\n' can be the stop byte. Skipped bytes still
        // count towards the bound.
        if (c[0] == stop) return true;
        if (skipCrLf && (c[0] == '\r' || c[0] == '\n')) continue;
        kept += c[0];
    }
    return false;
}

}  // namespace kvo
