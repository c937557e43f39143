/*
 * Runs the probe side of a dated read. The first step connects through a ProbeBracket, reads the
 * counter and parameter block and turns the counter into an outcome. The second writes the
 * interval's records to the working copy's dump, then hands them to ConvertAndInstallRead. Each
 * step opens its own bracket in an inner scope, so the probe is disconnected before the results
 * are judged or converted.
 */
#include "flows/interval_read.h"

#include "common/date_time.h"
#include "common/errors.h"
#include "flows/probe_bracket.h"
#include "link/qpx204/protocol.h"
#include "link/qpx204/serial_interval.h"

namespace kvo {

std::string IntervalStartText(std::string_view launchDate) {
    std::string text(launchDate);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    // Two-digit years are those of the probe's clock: 2000-2099.
    const auto lastSlash = text.rfind('/');
    // "05/03/24" has size 8 and its last slash at 5, so 8 - 5 - 1 = 2 digits follow and "20" goes
    // in at 6: "05/03/2024". A four-digit year passes unchanged.
    if (lastSlash != std::string::npos && text.size() - lastSlash - 1 == 2) {
        text.insert(lastSlash + 1, "20");
    }
    const auto date = ParseDate(text);
    if (!date || date->year < 1000) return {};
    return FormatDateTime(*date, DateTimeFormat::Date);
}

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
    // Held until the function returns, so that it covers both the writing of the dump and its
    // conversion.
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
    // The raw result goes out, kIntervalCancelled included. When the bracket is not ready the
    // function has already returned and `records` is left untouched.
    if (records) *records = result;
    if (result == kIntervalCancelled) return FlowOutcome::Cancelled;
    if (result == 0) return FlowOutcome::IntervalEmpty;
    if (result == 1) return FlowOutcome::IntervalNotEnough;
    return ConvertAndInstallRead(workingCopy, block, store, sink,
                                 static_cast<std::uint64_t>(result));
}

}  // namespace kvo
