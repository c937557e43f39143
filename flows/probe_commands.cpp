/*
 * Runs short exchanges with the probe, each inside a ProbeBracket that refuses a memory reader.
 * The commands talk to the link only once the bracket is ready, and its destructor disconnects,
 * also when an error is thrown.
 */
#include "flows/probe_commands.h"

#include "common/errors.h"
#include "flows/probe_bracket.h"

namespace kvo {

FlowOutcome ReadProbeInfo(ProbeLink& link, ProbeInfo& info, ParameterBlock& block) {
    ProbeBracket bracket(link, KindCheck::RefuseMemoryReader);
    if (!bracket.Ready()) return bracket.Status();
    // A probe that lost its clock still tells its counters and parameters.
    const ProbeClockReading reading = link.ReadClockReading();
    if (reading.clock) {
        info.clock = *reading.clock;
    } else {
        info.unreadableClock = reading.date + " " + reading.time;
    }
    if (!link.ReadParameters(Memory::Internal, /*withVersion=*/true, info.parameters, block)) {
        throw IoError("The probe's parameter block could not be read");
    }
    // The external counter is asked for separately; without an answer `externalCount` keeps the
    // value it had after the parameter read.
    if (const auto external = link.ReadCounter(Memory::External))
        info.parameters.externalCount = *external;
    return FlowOutcome::Done;
}

FlowOutcome StopProbe(ProbeLink& link) {
    ProbeBracket bracket(link, KindCheck::RefuseMemoryReader);
    if (!bracket.Ready()) return bracket.Status();
    link.Stop();
    return FlowOutcome::Done;
}

}  // namespace kvo
