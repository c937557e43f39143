/*
 * Takes a whole probe memory to an installed data file in one connection. The parameter block
 * comes first, because its sensor count and the counter are needed to request the records. These
 * go to the working copy's dump, the probe is disconnected, and ConvertAndInstallRead works from
 * the dump. Over a link that keeps cut reads, a transfer that breaks off or is cancelled passes
 * its records to KeepPartialRead.
 */
#include "flows/read_all_data.h"

#include "common/errors.h"
#include "flows/probe_bracket.h"
#include "flows/read_resume.h"
#include "link/link_messages.h"
#include "link/serial_channel.h"

namespace kvo {

namespace {

// The memory into the raw memory dump, with the reading window's Cancel and time left shown.
bool ReadMemoryWithProgress(ProbeLink& link, const WorkingCopy& workingCopy, Memory memory,
                            int counter, int sensors, const std::filesystem::path& cutPath,
                            ReadingSink& sink, const CancelCheck& abort) {
    sink.EnableCancel(true);
    sink.ShowTimeLeft(true);
    sink.SetTimeLeft("...");
    const bool ok =
        link.ReadMemory(memory, counter, sensors, workingCopy.DumpPath(), cutPath, sink, abort);
    sink.ShowTimeLeft(false);
    sink.EnableCancel(false);
    return ok;
}

}  // namespace

ReadAllDataResult ReadAllData(ProbeLink& link, WorkingCopy& workingCopy,
                              const ReadAllDataRequest& request, ParameterBlock& block,
                              MeasurementStore& store, ReadingSink& sink,
                              const CancelCheck& abort) {
    ReadAllDataResult result;
    // Held to the end of the function, over the transfer, the conversion and the handling of the
    // partial read's files.
    const auto lock = workingCopy.LockForRead();
    ProbeBracket bracket(link, KindCheckFor(request.memory));
    if (!bracket.Ready()) {
        result.outcome = bracket.Status();
        return result;
    }
    sink.SetOperation(kReadingProbeText);
    if (!link.ReadParameters(request.memory, /*withVersion=*/true, result.parameters, block)) {
        // Nothing is read or converted on the strength of a parameter block that did not arrive.
        throw IoError("The probe's parameter block could not be read");
    }
    result.counter = result.parameters.Counter(request.memory);
    sink.SetNextMaintenance(
        NextMaintenanceText(block.Field(0, master_field::kNextMaintenance), request.englishMonths));

    const std::filesystem::path& dir = workingCopy.Directory();
    const bool keepsCut = link.KeepsCutReads();
    const std::filesystem::path cutPath = keepsCut ? dir / kCutFileName : std::filesystem::path();
    PartialRead part;
    part.probeNumber = block.Field(0, master_field::kProbeNumber);
    part.memory = request.memory;
    part.sensors = block.SensorCount();
    part.announced = result.counter;
    // An upper limit at this point: KeepPartialRead cuts `held` down to the records that arrived
    // and pass its checks.
    part.held = result.counter;
    // The records of a transfer that broke off become the part to resume; the error says so.
    const auto keepCut = [&](const Message& fault) {
        std::error_code ec;
        if (keepsCut && std::filesystem::exists(cutPath, ec)) {
            try {
                int dropped = 0;
                // Should keeping the records fail with an exception of its own, the catch below
                // drops it and the transfer's fault is still the one reported.
                const int kept = KeepPartialRead(dir, cutPath, /*move=*/true, part, &dropped);
                if (kept > 0) {
                    const Message text =
                        KeptForResumeMessage(fault, kept, std::string(kPartFileName));
                    if (dropped == 0) return text;
                    return Message(KVO_TR_NOOP("kvo::Messages",
                                               "%1 (%2 records received after a damaged "
                                               "one were left out)"),
                                   {text, dropped});
                }
            } catch (const std::exception&) {
            }
        }
        return NothingKeptMessage(fault);
    };
    bool readOk = false;
    // A counter of 0 or 1 skips the transfer and `readOk` stays false. The outcome chain below
    // therefore tests the counter before `readOk`, or an empty memory would count as cancelled.
    if (result.counter >= 2) {
        if (keepsCut) {
            std::error_code ec;
            std::filesystem::remove(cutPath, ec);  // only this transfer's records may be kept
        }
        try {
            readOk = ReadMemoryWithProgress(link, workingCopy, request.memory, result.counter,
                                            block.SensorCount(), cutPath, sink, abort);
        } catch (const IoError& e) {
            // Thrown again as the same type with the extended text, so that callers can still tell
            // an IoError from a PortError.
            throw IoError(keepCut(e.message()));
        } catch (const PortError& e) {
            throw PortError(keepCut(e.message()));
        }
    }
    bracket.Close();

    if (result.counter == 1) {
        result.outcome = FlowOutcome::NotEnoughMeasurements;
    } else if (result.counter <= 0) {
        result.outcome = FlowOutcome::MemoryEmpty;
    } else if (!readOk) {
        // A false return from ReadMemory is taken as a cancel; faults come as exceptions. The dump
        // is passed on without moving it, so it stays with the working copy.
        result.outcome = FlowOutcome::Cancelled;
        // The dump holds what arrived before the cancel: kept as the part to resume too.
        if (keepsCut)
            result.keptForResume = KeepPartialRead(dir, workingCopy.DumpPath(), false, part);
    } else {
        result.outcome = ConvertAndInstallRead(workingCopy, block, store, sink,
                                               static_cast<std::uint64_t>(result.counter));
        // An outcome other than Loaded leaves an earlier part in place.
        if (result.outcome == FlowOutcome::Loaded) ForgetPartialRead(dir);
    }
    return result;
}

}  // namespace kvo
