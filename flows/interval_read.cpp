#include "flows/interval_read.h"

#include "common/errors.h"
#include "flows/probe_bracket.h"
#include "link/qpx204/protocol.h"
#include "link/qpx204/serial_interval.h"

namespace kvo {

IntervalStart PrepareIntervalRead(ProbeLink& link, Memory memory, bool readParameters,
                                  ParameterBlock& block) {
    IntervalStart start;
    ProbeParameters params;
    {
        ProbeBracket bracket(link, KindCheckFor(memory));
        if (!bracket.Ready()) {
            start.outcome = bracket.Status();
            return start;
        }
        if (readParameters && !link.ReadParameters(memory, /*withVersion=*/false, params, block)) {
            throw IoError("The probe's parameter block could not be read");
        }
    }
    start.counter = params.Counter(memory);
    if (start.counter == 1) {
        start.outcome = FlowOutcome::NotEnoughMeasurements;
    } else if (start.counter <= 0) {
        start.outcome = FlowOutcome::MemoryEmpty;
    } else {
        start.outcome = FlowOutcome::Done;
    }
    return start;
}

FlowOutcome ReadInterval(ProbeLink& commandLink, SerialLink* serial, WorkingCopy& workingCopy,
                         const IntervalRequest& request, ParameterBlock& block,
                         MeasurementStore& store, ReadingSink& sink, const CancelCheck& abort,
                         int* records) {
    int result = 0;
    const auto lock = workingCopy.LockForRead();
    {
        // The interval request itself goes to the probe without a kind check, as the menu's
        // first step made it.
        ProbeBracket bracket(commandLink, KindCheck::AcceptAny);
        if (!bracket.Ready()) return bracket.Status();
        sink.SetProgress(0);
        sink.SetRead("0");
        if (request.mode == CommMode::Serial && serial != nullptr) {
            result = RS_ProbeReadInterval(*serial, MemorySelector(request.memory), request.start,
                                          request.end, block, workingCopy.DumpPath(), sink, abort);
        }
    }
    if (records) *records = result;
    if (result == kIntervalCancelled) return FlowOutcome::Cancelled;
    if (result == 0) return FlowOutcome::IntervalEmpty;
    if (result == 1) return FlowOutcome::IntervalNotEnough;
    return ConvertAndInstallRead(workingCopy, block, store, sink,
                                 static_cast<std::uint64_t>(result));
}

}  // namespace kvo
