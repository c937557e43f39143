#pragma once
// The command set of the QPX204 probe over USB: clock, start/stop, kind, version, counters,
// parameter block read and write, erases, memory read and the sensor report.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/message.h"
#include "common/progress.h"
#include "link/qpx204/protocol.h"
#include "link/reading_progress.h"
#include "link/usb_transport.h"
#include "params/parameter_block.h"

namespace kvo {

// The 64-byte packets that carry field `index` of `unit` to the probe.
std::vector<std::vector<std::uint8_t>> HeaderPackets(const ParameterBlock& block, int unit,
                                                     int index);

// The value in one 256-byte header record: the text between its first and second ";"; empty
// when it holds fewer than two.
std::string HeaderRecordValue(std::span<const std::uint8_t> record);

// Parses a header stream (64 bytes, then 64 records of 256 bytes for the master and for each
// of its N sensors) into `block`, which is changed only when the whole stream parses. Throws
// IoError for a short stream and ConversionError/Error for a bad N_SLAVES.
void ParseHeaderStream(std::span<const std::uint8_t> stream, ParameterBlock& block);

// The sensors the 64-byte sensor reply has room for, after the master.
inline constexpr int kSensorReportMaxSensors = 3;

struct SensorReport {
    std::string memo;               // one line per unit: number and 16 bytes
    std::vector<Message> verdicts;  // "Sensor #1 : OK"
};
// The report of the 64-byte sensor reply for units 0..ncartes (at most the three sensors the
// reply holds).
SensorReport BuildSensorReport(std::span<const std::uint8_t> reply, int ncartes);

// "1.5" from the two version characters; "." inserted before the second character.
std::string VersionText(std::span<const std::uint8_t> reply);

class UsbProbe {
  public:
    explicit UsbProbe(UsbLink& link) : link_(link) {}
    UsbLink& Link() { return link_; }

    void USB_ProbeStart();
    void USB_ProbeStop();
    void USB_ProbeTestFTP();
    void USB_ProbeRazUSB();
    // The kind byte; -1 when the request fails (which callers take for a probe).
    int USB_ProbeReadKind();
    std::string USB_ProbeReadVersion();
    int USB_ProbeReadNumMeas(int memory);
    // Zero date-time when both requests fail; throws ConversionError for bytes that are not
    // a real date or time.
    DateTime USB_ProbeReadClock();
    void USB_ProbeWriteClock(const DateTime& clock);
    bool USB_ProbeDeleteHeader();
    bool USB_ProbeDeleteMemory();
    void USB_ProbeWriteHeader(const ParameterBlock& block, const ProgressCallback& progress = {});
    // Fills `block` from the probe; the selector is accepted and not used.
    bool USB_ProbeReadHeader(int memory, ParameterBlock& block,
                             const ProgressCallback& progress = {});
    // Reads `count` records of the memory into the raw memory dump `dumpPath` ("meas.tmp"),
    // which is replaced only by a complete dump. False when cancelled (the dump unchanged) or
    // when a pipe read is already running. Throws IoError when the probe sent too little.
    bool USB_ProbeReadMemory(int memory, int count, int sensors,
                             const std::filesystem::path& dumpPath, ReadingSink& sink,
                             const CancelCheck& abort);
    std::optional<SensorReport> USB_ProbeReadSensors(int ncartes);

  private:
    bool Erase(std::uint8_t request, int timeoutMs);
    UsbLink& link_;
};

}  // namespace kvo
