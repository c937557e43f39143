#pragma once
// The QPX204 over an RS232 port: two-letter ASCII commands, echoes and line ends, the same
// services as over USB.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/date_time.h"
#include "common/progress.h"
#include "link/link_clock.h"
#include "link/probe_link.h"
#include "link/reading_progress.h"
#include "link/serial_port.h"
#include "params/parameter_block.h"

namespace kvo {

inline constexpr char kEscape = 0x1B;
// Bounds of the loops that read up to LF or ";" (a probe that never ends a line cannot hang
// the program).
inline constexpr std::size_t kCountLineBound = 16;
inline constexpr std::size_t kKeyBound = 32;
inline constexpr std::size_t kMasterValueReads = 245;  // a master value holds at most 243
inline constexpr std::size_t kSensorValueBound = 245;
// A probe counts its measurements in 16 bits.
inline constexpr std::int64_t kMaxSerialCount = 65535;
// The erase waits end after these, as on USB.
inline constexpr int kSerialDeleteHeaderBoundMs = 12000;
inline constexpr int kSerialDeleteMemoryBoundMs = 180000;

// Raised inside the link when the port itself fails.
class PortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SerialClockTexts {
    std::string date;  // "dd/mm/yy" as the probe sends it
    std::string time;  // "hh:nn"
};

class SerialLink {
public:
    SerialLink(SerialPort& port, LinkClock& clock, std::filesystem::path workingDirectory);

    void SetPortName(std::string name) { portName_ = std::move(name); }
    const std::string& PortName() const { return portName_; }
    SerialPort& Port() { return port_; }
    LinkClock& Clock() { return clock_; }
    const std::filesystem::path& WorkingDirectory() const { return workingDirectory_; }

    // Primitives.
    void Delay(int ms) { clock_.WaitMs(ms); }
    void SetTimeOuts(int t);
    void ComPortFlush();
    void ComPortWriteStr(std::string_view s);
    std::string ComPortReadStr(std::size_t count);
    // Reads single bytes until `stop` (not kept) or `bound` bytes; false when the bound or a
    // time-out came first.
    bool ReadUntil(char stop, std::size_t bound, std::string& kept, bool skipCrLf = false);

    bool RS_ProbeConnect();
    bool RS_ProbeDisconnect();
    int RS_ProbeReadKind();
    SerialClockTexts RS_ProbeReadClock();
    void RS_ProbeWriteClock(const DateTime& clock);
    bool RS_ProbeReadParameters(int memory, ProbeParameters& out, ParameterBlock& block,
                                const ProgressCallback& progress = {});
    void RS_ProbeWriteHeader(const ParameterBlock& block, const ProgressCallback& progress = {});
    // True when the probe said it had finished within the bound.
    bool RS_ProbeDeleteHeader();
    bool RS_ProbeDeleteMemory();
    void RS_ProbeStart();
    void RS_ProbeStop();
    // Reads `count` records into the dump: true when complete, false when cancelled (the dump
    // then holds the records received). Throws IoError when the probe stops sending.
    bool RS_ProbeReadMemory(int memory, int count, int sensors,
                            const std::filesystem::path& dumpPath, ReadingSink& sink,
                            const CancelCheck& abort);

    // Wire text of a date or time argument: "ddmmyy", "hhnn".
    static std::string DateArgument(const DateTime& dt);
    static std::string TimeArgument(const DateTime& dt);

private:
    bool Erase(const char* command, int boundMs, int pauseMs);
    SerialPort& port_;
    LinkClock& clock_;
    std::filesystem::path workingDirectory_;
    std::string portName_ = "COM1";
    SerialTimeouts timeouts_;
    int boundMs_ = 0;
};

// The probe bracket over the serial link.
class SerialProbeLink : public ProbeLink {
public:
    explicit SerialProbeLink(SerialLink& link) : link_(link) {}
    bool Connect() override { return link_.RS_ProbeConnect(); }
    bool Disconnect() override { return link_.RS_ProbeDisconnect(); }
    void Release() override { link_.Port().Close(); }
    int ReadKind() override { return link_.RS_ProbeReadKind(); }
    bool ReadParameters(int memory, bool /*withVersion*/, ProbeParameters& out,
                        ParameterBlock& block) override {
        return link_.RS_ProbeReadParameters(memory, out, block);
    }
    bool ReadMemory(int memory, int count, int sensors, const std::filesystem::path& dumpPath,
                    ReadingSink& sink, const CancelCheck& abort) override {
        return link_.RS_ProbeReadMemory(memory, count, sensors, dumpPath, sink, abort);
    }
    DateTime ReadClock() override;
    void Stop() override { link_.RS_ProbeStop(); }

private:
    SerialLink& link_;
};

}  // namespace kvo
