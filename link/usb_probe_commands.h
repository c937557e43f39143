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
#include "common/progress.h"
#include "link/reading_progress.h"
#include "link/usb_transport.h"
#include "params/parameter_block.h"

namespace kvo {

namespace usb_request {
inline constexpr std::uint8_t kWriteTime = 0x11;
inline constexpr std::uint8_t kWriteDate = 0x12;
inline constexpr std::uint8_t kReadTime = 0x13;
inline constexpr std::uint8_t kReadDate = 0x14;
inline constexpr std::uint8_t kStart = 0x15;
inline constexpr std::uint8_t kStop = 0x16;
inline constexpr std::uint8_t kReadKind = 0x17;
inline constexpr std::uint8_t kWriteHeader = 0x18;
inline constexpr std::uint8_t kReadVersion = 0x19;
inline constexpr std::uint8_t kReadCountInternal = 0x1A;
inline constexpr std::uint8_t kReadCountExternal = 0x1B;
inline constexpr std::uint8_t kDeleteMemory = 0x1C;
inline constexpr std::uint8_t kDeleteHeader = 0x1D;
inline constexpr std::uint8_t kReadHeader = 0x20;
inline constexpr std::uint8_t kReadMemory = 0x22;
inline constexpr std::uint8_t kRazUsb = 0x26;
inline constexpr std::uint8_t kTestFtp = 0x27;
inline constexpr std::uint8_t kReadSensors = 0x30;
}  // namespace usb_request

inline constexpr int kMemoryReaderKind = 1;
inline constexpr int kDeleteHeaderTimeoutMs = 12000;
inline constexpr int kDeleteMemoryTimeoutMs = 180000;
inline constexpr int kHeaderPacketPauseMs = 5;
inline constexpr std::size_t kHeaderPacketSize = 64;
inline constexpr std::size_t kHeaderPacketText = 61;
inline constexpr std::size_t kStreamPreamble = 64;      // bytes before the header or the records
inline constexpr std::size_t kHeaderRecordSize = 256;   // one field in the header stream

// Record length L and stride S of the memory stream for N sensors: S is always beyond L.
inline std::size_t RecordLength(int sensors) { return static_cast<std::size_t>(sensors + 1) * 16; }
inline std::size_t RecordStride(int sensors) { return (RecordLength(sensors) / 64 + 1) * 64; }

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

struct SensorReport {
    std::string memo;                    // one line per unit: number and 16 bytes
    std::vector<std::string> verdicts;   // "Sensor #1 : OK"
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
