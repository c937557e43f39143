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
#include "link/qpx204/protocol.h"
#include "link/reading_progress.h"
#include "link/serial_channel.h"
#include "link/serial_port.h"
#include "params/parameter_block.h"

namespace kvo {

struct SerialClockTexts {
    std::string date;  // "dd/mm/yy" as the probe sends it
    std::string time;  // "hh:nn"
};

class SerialLink : public SerialChannel {
  public:
    SerialLink(SerialPort& port, LinkClock& clock, std::filesystem::path workingDirectory);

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
    // then holds the records received). Throws IoError when the probe stops sending, PortError
    // when the port fails (a cable or adapter pulled); before either, the complete records
    // received go to `cutPath` when it is given (a name in the dump's folder) and one arrived.
    bool RS_ProbeReadMemory(int memory, int count, int sensors,
                            const std::filesystem::path& dumpPath, ReadingSink& sink,
                            const CancelCheck& abort, const std::filesystem::path& cutPath = {});

    // Wire text of a date or time argument: "ddmmyy", "hhnn".
    static std::string DateArgument(const DateTime& dt);
    static std::string TimeArgument(const DateTime& dt);

  private:
    bool Erase(const char* command, int boundMs, int pauseMs);
};

// The QPX204 bracket over the serial link.
class SerialProbeLink : public ProbeLink {
  public:
    explicit SerialProbeLink(SerialLink& link) : link_(link) {}
    bool Connect() override { return link_.RS_ProbeConnect(); }
    bool Disconnect() override { return link_.RS_ProbeDisconnect(); }
    void Release() override { link_.Port().Close(); }
    ProbeKind ReadKind() override { return KindFromWire(link_.RS_ProbeReadKind()); }
    bool ReadParameters(Memory memory, bool /*withVersion*/, ProbeParameters& out,
                        ParameterBlock& block, const ProgressCallback& progress = {}) override {
        return link_.RS_ProbeReadParameters(MemorySelector(memory), out, block, progress);
    }
    bool ReadMemory(Memory memory, int count, int sensors, const std::filesystem::path& dumpPath,
                    const std::filesystem::path& cutPath, ReadingSink& sink,
                    const CancelCheck& abort) override {
        return link_.RS_ProbeReadMemory(MemorySelector(memory), count, sensors, dumpPath, sink,
                                        abort, cutPath);
    }
    bool KeepsCutReads() const override { return true; }
    // The serial link reads both counters with the parameters.
    std::optional<int> ReadCounter(Memory) override { return std::nullopt; }
    DateTime ReadClock() override;
    ProbeClockReading ReadClockReading() override;
    void WriteClock(const DateTime& clock) override { link_.RS_ProbeWriteClock(clock); }
    void Stop() override { link_.RS_ProbeStop(); }
    void Start() override { link_.RS_ProbeStart(); }
    bool DeleteHeader() override {
        link_.RS_ProbeDeleteHeader();
        return true;
    }
    void WriteHeader(const ParameterBlock& block, const ProgressCallback& progress) override {
        link_.RS_ProbeWriteHeader(block, progress);
    }
    bool ReadHeader(ProbeParameters& out, ParameterBlock& block,
                    const ProgressCallback& progress) override {
        return link_.RS_ProbeReadParameters(MemorySelector(Memory::Internal), out, block, progress);
    }
    bool DeleteMemory() override { return link_.RS_ProbeDeleteMemory(); }

  private:
    SerialLink& link_;
};

}  // namespace kvo
