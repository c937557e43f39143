#pragma once
// The probe commands that need no data file: what the probe holds, and Stop.

#include "common/date_time.h"
#include "flows/flow_outcome.h"
#include "link/probe_link.h"
#include "params/parameter_block.h"

namespace kvo {

struct ProbeInfo {
    ProbeParameters parameters;  // version and both counters
    DateTime clock;
    // A clock that did not read as a date and time: what the probe sent (date, space, time);
    // `clock` is then left as it was. Empty when the clock was read.
    std::string unreadableClock;
};

// The probe's clock, version, counters and parameter block (internal memory): Done,
// ConnectionFailed or MemoryReader. Throws IoError when the parameter block does not arrive.
FlowOutcome ReadProbeInfo(ProbeLink& link, ProbeInfo& info, ParameterBlock& block);

// Stops the acquisition: Done ("The probe has been stopped."), ConnectionFailed or
// MemoryReader.
FlowOutcome StopProbe(ProbeLink& link);

}  // namespace kvo
