#pragma once
// The command set of the TERN3 probe over USB: version, count, the one-unit header, the
// 64-byte memory records, period, cycles, clock, start/stop, erases, and what an HT
// calibration needs (HT set point, LEDs, counter reset, results and the counting result).
// The values of the last read are kept here, as the program keeps them between windows.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/progress.h"
#include "link/reading_progress.h"
#include "link/tern3/protocol.h"
#include "link/usb_transport.h"

namespace kvo::tern3 {

// The probe's parameter block: 64 texts for its single unit.
using Header = std::array<std::string, kHeaderFields>;

// The 64-byte packets that carry field `field`: [field, chunk, 62 text bytes] for the text
// value + ";", the last chunk filled with zeros (a text of a multiple of 62 bytes ends with a
// chunk of zeros only).
std::vector<std::vector<std::uint8_t>> HeaderPackets(const Header& header, int field);

// The value in one 256-byte header record: its text before the first ";" (empty without one).
std::string HeaderRecordValue(std::span<const std::uint8_t> record);

// Parses a header stream (64 bytes, then 64 records of 256 bytes). Throws IoError for a
// stream too short to hold them.
Header ParseHeaderStream(std::span<const std::uint8_t> stream);

// "1.5" from the two version characters.
std::string VersionText(std::span<const std::uint8_t> reply);

inline constexpr std::string_view kUnknownVersion = "unknown";

// What the probe said at the last read (or what is to be written to it).
struct ProbeValues {
    std::string version;
    int count = 0;  // measurements in memory
    Header header;
    std::uint32_t period = 0;  // seconds
    int cycles = 0;            // sent as one byte
    std::uint32_t result = 0;  // the last counting result
};

class UsbProbe {
  public:
    // Sets the link up for the TERN3's identification and disconnect requests.
    explicit UsbProbe(UsbLink& link);
    UsbLink& Link() { return link_; }
    ProbeValues& Values() { return values_; }
    const ProbeValues& Values() const { return values_; }

    // Sets the version; "unknown" when the request fails.
    void USB_ProbeReadVersion();
    // Sets the count; a failed request keeps the previous one.
    void USB_ProbeReadNumMeas();
    // Fills the header from the probe. False when a pipe read is already running; throws
    // IoError when the probe sent too little.
    bool USB_ProbeReadHeader();
    // Writes the header's 64 values; `progress` gets (q + 1) / 64 after each field q.
    void USB_ProbeWriteHeader(const ProgressCallback& progress = {});
    // Reads the count's records into the raw memory dump `dumpPath` ("meas.tmp"), which is
    // replaced only by a complete dump. False when cancelled (the dump unchanged) or when a
    // pipe read is already running. Throws IoError when the probe sent fewer records.
    bool USB_ProbeReadMemory(const std::filesystem::path& dumpPath, ReadingSink& sink,
                             const CancelCheck& abort = {});
    // Erase, then wait for the probe to answer again; false after the time-out.
    bool USB_ProbeDeleteHeader();
    bool USB_ProbeDeleteMemory();
    // Zero date-time when both requests fail; throws ConversionError for bytes that are not
    // a real date or time, or a reply too short to hold them.
    DateTime USB_ProbeReadClock();
    void USB_ProbeWriteClock(const DateTime& clock);
    void USB_ProbeStart();
    void USB_ProbeStop();
    void USB_ProbeRaz();
    void USB_ProbeSetResults();
    // Sends the low 16 bits, high byte first.
    void USB_ProbeWriteHT(int valeur);
    // Sends the low 8 bits (kLedsCounting, kLedsIdle).
    void USB_ProbeSetLeds(int valeur);
    // Send the stored period (4 bytes) and cycles (low byte).
    void USB_ProbeWritePeriod();
    void USB_ProbeWriteCycle();
    // Period and counting result: 0 and false when the request fails or the reply is short.
    bool USB_ProbeReadPeriod();
    bool USB_ProbeReadSensor();
    // The cycles; 0 when the request fails.
    void USB_ProbeReadCycle();

  private:
    bool Erase(std::uint8_t request, int timeoutMs);
    bool ReadBigEndian32(std::uint8_t request, std::size_t length, std::uint32_t& value);
    UsbLink& link_;
    ProbeValues values_;
};

}  // namespace kvo::tern3
