/*
 * Carries out the exchanges that read, write and verify a probe's parameters, set its clock and
 * start it. Every operation works inside a ProbeBracket; those with a SetupObserver also use an
 * ObserverScope, declared first so that it clears the display after the bracket has disconnected.
 * The destructive steps are ordered: the sensor count is checked before the header is deleted, and
 * the data memory is erased only after the header read back equals the one sent.
 */
#include "flows/probe_setup.h"

#include "common/errors.h"
#include "common/translatable.h"
#include "flows/probe_bracket.h"
#include "params/field_checks.h"

namespace kvo {

namespace {

// Clears the status and the progress on every way out, as the windows do at the end of an
// operation.
class ObserverScope {
  public:
    explicit ObserverScope(const SetupObserver& observer) : observer_(observer) {}
    ~ObserverScope() {
        // An exception that leaves a destructor while another is in flight ends the program, so
        // whatever the callbacks throw is dropped here.
        try {
            observer_.Status("");
            observer_.Progress(0);
        } catch (...) {
        }
    }
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;

  private:
    // A reference, not a copy: the observer must outlive the scope.
    const SetupObserver& observer_;
};

std::string FieldName(int unit, int index) {
    // Unit 0 gives the bare key, a higher unit appends its number: key K in unit 2 becomes K2.
    std::string key(KeyOf(unit, index));
    if (unit > 0) key += std::to_string(unit);
    return key;
}

}  // namespace

std::string InitializationResult::DifferenceField() const {
    return difference ? FieldName(difference->first, difference->second) : std::string();
}

std::string InitializationResult::DifferenceText() const {
    if (outcome != FlowOutcome::InitializationFailed) return {};
    if (!difference)
        return KVO_TR_NOOP("kvo::ProbeSetup", "The parameters did not come back from the probe.");
    return FieldName(difference->first, difference->second) + ": sent \"" + CutValue(sent) +
           "\", read back \"" + CutValue(readBack) + "\"";
}

FlowOutcome ReadProbeParameters(ProbeLink& link, ProbeParameters& info, ParameterBlock& block,
                                const SetupObserver& observer) {
    ObserverScope scope(observer);
    ProbeBracket bracket(link, KindCheck::AcceptAny);
    if (!bracket.Ready()) return bracket.Status();
    observer.Status(KVO_TR_NOOP("kvo::ProbeSetup", "Reading Parameters..."));
    // A copy collects the answers, so that a read that fails leaves the caller's `info` as it was.
    ProbeParameters got = info;
    if (!link.ReadParameters(Memory::Internal, /*withVersion=*/true, got, block,
                             observer.progress)) {
        throw IoError("The probe's parameters could not be read");
    }
    if (const auto external = link.ReadCounter(Memory::External)) got.externalCount = *external;
    info = got;
    return FlowOutcome::Done;
}

FlowOutcome WriteProbeParameters(ProbeLink& link, const ParameterBlock& block,
                                 const SetupObserver& observer) {
    block.SensorCount();  // a bad N_SLAVES stops here, before the probe's header is deleted
    ObserverScope scope(observer);
    ProbeBracket bracket(link, KindCheck::AcceptAny);
    if (!bracket.Ready()) return bracket.Status();
    observer.Status(KVO_TR_NOOP("kvo::ProbeSetup", "Deleting Parameters..."));
    if (!link.DeleteHeader()) return FlowOutcome::CommunicationFailure;
    observer.Status(KVO_TR_NOOP("kvo::ProbeSetup", "Sending Parameters..."));
    link.WriteHeader(block, observer.progress);
    return FlowOutcome::Done;
}

InitializationResult InitializeProbe(ProbeLink& link, ParameterBlock& block, ProbeParameters& info,
                                     const SetupObserver& observer) {
    block.SensorCount();  // as for Write Probe: checked before the header is deleted
    ObserverScope scope(observer);
    InitializationResult result;
    {
        ProbeBracket bracket(link, KindCheck::AcceptAny);
        if (!bracket.Ready()) {
            result.outcome = bracket.Status();
            return result;
        }
        link.Stop();
        observer.Status(KVO_TR_NOOP("kvo::ProbeSetup", "Deleting Parameters..."));
        if (!link.DeleteHeader()) {
            result.outcome = FlowOutcome::CommunicationFailure;
            return result;
        }
        observer.Status(KVO_TR_NOOP("kvo::ProbeSetup", "Sending Parameters..."));
        link.WriteHeader(block, observer.progress);
        observer.Progress(0);
        observer.Status(KVO_TR_NOOP("kvo::ProbeSetup", "Checking Parameters..."));
        // ReadHeader overwrites `block`, so what was sent is copied first; without the snapshot
        // there would be nothing to compare with.
        ParameterSnapshot snapshot;
        snapshot.TakeSnapshot(block);
        // A header that did not come back leaves the block as it was sent: it must not pass
        // for a verified one.
        const bool arrived = link.ReadHeader(info, block, observer.progress);
        bracket.Close();
        // An empty `difference` has two meanings, told apart by `arrived`: every compared field
        // matched, or nothing came back to compare.
        const auto difference =
            arrived ? snapshot.FirstDifference(block) : std::optional<std::pair<int, int>>{};
        if (!arrived || difference) {
            result.outcome = FlowOutcome::InitializationFailed;
            if (difference) {
                result.difference = difference;
                result.sent = snapshot.Data().Field(difference->first, difference->second);
                result.readBack = block.Field(difference->first, difference->second);
            }
            return result;
        }
    }
    // A second connection, for the erase and the start. The new header is already in the probe by
    // now, so a failed connection gives CommunicationFailure; ConnectionFailed from this function
    // means that no command was sent.
    ProbeBracket bracket(link, KindCheck::AcceptAny);
    if (!bracket.Ready()) {
        result.outcome = FlowOutcome::CommunicationFailure;
        return result;
    }
    observer.Status(KVO_TR_NOOP(
        "kvo::ProbeSetup",
        "Deleting Data Memory... This operation can take up to 3 minutes. Please wait..."));
    // Start() is reached only past this check: without a confirmed erase the acquisition is not
    // started again, though the new header is in place.
    if (!link.DeleteMemory()) {
        result.outcome = FlowOutcome::CommunicationFailure;
        return result;
    }
    observer.Status(KVO_TR_NOOP("kvo::ProbeSetup", "Starting Acquisition ..."));
    link.Start();
    bracket.Close();
    result.outcome = FlowOutcome::Initialized;
    return result;
}

FlowOutcome ReadProbeClock(ProbeLink& link, ProbeClockReading& clock) {
    ProbeBracket bracket(link, KindCheck::RefuseMemoryReader);
    if (!bracket.Ready()) return bracket.Status();
    clock = link.ReadClockReading();
    return FlowOutcome::Done;
}

ClockResult SetClockAndReadParameters(ProbeLink& link, const ClockRequest& request,
                                      ProbeParameters& info, ParameterBlock& block,
                                      const SetupObserver& observer) {
    ObserverScope scope(observer);
    ClockResult result;
    {
        ProbeBracket bracket(link, KindCheck::AcceptAny);
        if (!bracket.Ready()) {
            result.outcome = bracket.Status();
            return result;
        }
        // Written before the parameters are read, in the same connection; without `newClock` the
        // probe's clock is left alone.
        if (request.newClock) link.WriteClock(*request.newClock);
        if (request.readParameters) {
            ProbeParameters got = info;
            // A header that does not arrive is no error here, unlike in ReadProbeParameters:
            // `headerRead` becomes false, and the external counter, `info` and the launch fields
            // are still handled.
            result.headerRead = link.ReadParameters(Memory::Internal, /*withVersion=*/true, got,
                                                    block, observer.progress);
            if (const auto external = link.ReadCounter(Memory::External))
                got.externalCount = *external;
            info = got;
        }
    }
    // Set after the read, which would otherwise replace them with the header's values. Only the
    // block changes; nothing is sent to the probe here.
    block.SetField(0, master_field::kLaunchDate,
                   FormatDateTime(request.now, DateTimeFormat::ShortDate));
    block.SetField(0, master_field::kLaunchTime,
                   FormatDateTime(request.now, DateTimeFormat::HourMinute));
    result.outcome = FlowOutcome::Done;
    return result;
}

}  // namespace kvo
