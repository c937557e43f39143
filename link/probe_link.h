#pragma once
// One probe command bracket as the main window drives it, whatever the link (USB or serial):
// connect, the commands, disconnect.

#include <filesystem>
#include <string>

#include "common/date_time.h"
#include "common/progress.h"
#include "link/reading_progress.h"
#include "params/parameter_block.h"

namespace kvo {

struct ProbeParameters {
    std::string version;   // empty when not read
    int internalCount = 0;
    int externalCount = 0;
};

class ProbeLink {
public:
    virtual ~ProbeLink() = default;
    virtual bool Connect() = 0;
    virtual bool Disconnect() = 0;
    // Lets go of whatever a failed connection left open, without talking to the device.
    virtual void Release() = 0;
    // 1 for a memory reader; anything else is a probe.
    virtual int ReadKind() = 0;
    // Version (when `withVersion`), the counter of `memory` and the parameter block.
    virtual bool ReadParameters(int memory, bool withVersion, ProbeParameters& out,
                                ParameterBlock& block) = 0;
    // The memory into the raw memory dump at `dumpPath`, replaced only by a complete dump.
    // False when cancelled.
    virtual bool ReadMemory(int memory, int count, int sensors,
                            const std::filesystem::path& dumpPath, ReadingSink& sink,
                            const CancelCheck& abort) = 0;
    virtual DateTime ReadClock() = 0;
    virtual void Stop() = 0;
};

}  // namespace kvo
