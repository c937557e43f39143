#pragma once
// Which link reaches the probe: CommMode, its storage in the "Communications" section of
// "kvo.ini", the status texts, and the one rule every caller asks.

#include <filesystem>
#include <string>
#include <string_view>

namespace kvo {

enum class CommMode { Serial = 0, Modem = 1, Usb = 2 };

struct CommSettings {
    CommMode mode = CommMode::Serial;
    std::string serialPort = "COM1";
    std::string serialBaud = "19200";  // stored and shown; the link always runs at 19200
    std::string modemPort = "COM1";
    std::string modemBaud = "9600";

    // Reads the section; missing entries take the defaults. A "Mode" that is not a decimal
    // number throws ConversionError (the caller reports it and keeps the serial mode).
    static CommSettings Load(const std::filesystem::path& iniPath);
    // Writes the five entries, keeping everything else in the file.
    void Save(const std::filesystem::path& iniPath) const;
};

// " *** Communication : RS232 *** " and its siblings, leading blanks included.
std::string_view CommStatusText(CommMode mode);
// The radio item of each mode.
std::string_view CommModeItemText(CommMode mode);

enum class LinkKind { Serial, Usb, None };

// Connect, kind, clock writes, erases, header writes of an initialisation, start, stop,
// memory reads, disconnect: serial in serial mode, USB otherwise.
LinkKind LinkForCommands(CommMode mode);
// The reads of version, counters and parameter block: serial, USB, or none in modem mode.
LinkKind LinkForHeaderReads(CommMode mode);
// The interval read exists on the serial link only; its menu items are enabled unless USB.
bool IntervalReadEnabled(CommMode mode);

// The default serial port name of this platform when the settings name none.
std::string DefaultSerialPortName();

}  // namespace kvo
