#pragma once
// One probe command bracket as the main window drives it, whatever the link (USB or serial):
// connect, the commands, disconnect.

#include <filesystem>
#include <optional>
#include <string>

#include "common/date_time.h"
#include "common/progress.h"
#include "link/probe_connection.h"
#include "link/probe_kind.h"
#include "link/reading_progress.h"
#include "params/parameter_block.h"

namespace kvo {

struct ProbeParameters {
    std::string version;  // empty when not read
    int internalCount = 0;
    int externalCount = 0;
    int Counter(Memory memory) const {
        return memory == Memory::Internal ? internalCount : externalCount;
    }
    int& Counter(Memory memory) {
        return memory == Memory::Internal ? internalCount : externalCount;
    }
};

// The probe's clock as the Initialization reads it. A probe that lost its clock sends text that
// is no date and time: `clock` is then empty and `date`/`time` hold the characters it sent, so
// that the clock window can show them and the user can set the clock anew.
struct ProbeClockReading {
    std::optional<DateTime> clock;
    std::string date, time;
};

class ProbeLink : public ProbeConnection {
  public:
    virtual ProbeKind ReadKind() = 0;
    // Version (when `withVersion`), the counter of `memory` and the parameter block.
    virtual bool ReadParameters(Memory memory, bool withVersion, ProbeParameters& out,
                                ParameterBlock& block, const ProgressCallback& progress = {}) = 0;
    // The memory into the raw memory dump at `dumpPath`, replaced only by a complete dump.
    // False when cancelled (the serial link's dump then holds the records received). When the
    // transfer breaks off (an error), a link that can resume a read (serial) first writes the
    // complete records received to `cutPath` (when not empty; replaced whole, nothing written
    // when none arrived), the dump left as it was.
    virtual bool ReadMemory(Memory memory, int count, int sensors,
                            const std::filesystem::path& dumpPath,
                            const std::filesystem::path& cutPath, ReadingSink& sink,
                            const CancelCheck& abort) = 0;
    // Whether ReadMemory keeps a cut transfer and leaves a cancelled one in the dump, so that
    // the read can be resumed.
    virtual bool KeepsCutReads() const { return false; }
    // The counter of `memory` on its own; empty where the link reads counters only together
    // with the parameters.
    virtual std::optional<int> ReadCounter(Memory memory) = 0;
    // Throws ConversionError for a clock that does not read as a date and time.
    virtual DateTime ReadClock() = 0;
    // The same, with what the probe sent kept when it is not a date and time.
    virtual ProbeClockReading ReadClockReading() { return {ReadClock(), {}, {}}; }
    virtual void WriteClock(const DateTime& clock) = 0;
    virtual void Stop() = 0;
    virtual void Start() = 0;

    // Setting a probe up. False when the probe did not confirm the erase; the serial probe's
    // answer to the header erase does not decide (the read-back of the new header does).
    virtual bool DeleteHeader() = 0;
    // Units 0..N of `block` (N its N_SLAVES); progress 0..100 over the units.
    virtual void WriteHeader(const ParameterBlock& block, const ProgressCallback& progress) = 0;
    // The header of the internal memory, read back after a write: into `block` only when it
    // arrived whole. The serial link reads the version and both counters with it.
    virtual bool ReadHeader(ProbeParameters& out, ParameterBlock& block,
                            const ProgressCallback& progress) = 0;
    // Erases the data memory; false when the probe did not confirm it.
    virtual bool DeleteMemory() = 0;
};

}  // namespace kvo
