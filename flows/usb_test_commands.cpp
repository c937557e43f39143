/*
 * Runs single probe operations for a test panel and packs a memory read into one result. The
 * QPX204 set makes a new probe object on the link for each call, so its parameter block, the flag
 * that it was read and the measurement store are what lasts between calls. The TERN3 set works on
 * a probe object owned elsewhere and takes the count from that object's values. Both memory reads
 * go the same way: count, dump, conversion, summary.
 */
#include "flows/usb_test_commands.h"

#include "common/translatable.h"
#include "data/tern3_data_file.h"
#include "flows/flow_outcome.h"
#include "flows/working_copy.h"
#include "link/qpx204/usb_commands.h"

namespace kvo {

namespace {

// A memory read that returned without data: cancelled, or it did not start.
UsbTestCommands::MeasResult ReadNotDone(const CancelCheck& abort) {
    // Tells the two cases apart by asking `abort` again, so the callback must still answer true
    // after the read has returned. Otherwise `started` stays false and the outcome keeps its
    // default, CommunicationFailure.
    UsbTestCommands::MeasResult r;
    if (abort && abort()) {
        r.started = true;
        r.outcome = FlowOutcome::Cancelled;
    } else {
        r.summary = KVO_TR_NOOP("kvo::TFormUSBIO", "The memory read did not start");
    }
    return r;
}

}  // namespace

// ---- QPX204 ------------------------------------------------------------------------------

void Qpx204TestCommands::Start() {
    UsbProbe(link_).USB_ProbeStart();
}

void Qpx204TestCommands::Stop() {
    UsbProbe(link_).USB_ProbeStop();
}

DateTime Qpx204TestCommands::ReadClock() {
    return UsbProbe(link_).USB_ProbeReadClock();
}

void Qpx204TestCommands::WriteClock(const DateTime& clock) {
    UsbProbe(link_).USB_ProbeWriteClock(clock);
}

std::string Qpx204TestCommands::ReadVersion() {
    return UsbProbe(link_).USB_ProbeReadVersion();
}

int Qpx204TestCommands::ReadNumMeas() {
    return UsbProbe(link_).USB_ProbeReadNumMeas(0);
}

bool Qpx204TestCommands::ReadHeader(const ProgressCallback& progress) {
    // A failed read also clears the flag of an earlier good one, so the next ReadMeas asks for the
    // block again.
    headerRead_ = UsbProbe(link_).USB_ProbeReadHeader(0, block_, progress);
    return headerRead_;
}

UsbTestCommands::MeasResult Qpx204TestCommands::ReadMeas(ReadingSink& sink,
                                                         const CancelCheck& abort) {
    MeasResult r;
    UsbProbe probe(link_);
    // The record layout comes from the probe's header: read it first when needed.
    if (!headerRead_ && !ReadHeader({})) {
        r.summary = KVO_TR_NOOP("kvo::TFormUSBIO", "The parameter block could not be read");
        return r;
    }
    r.count = probe.USB_ProbeReadNumMeas(0);
    // Tested before the count itself, so that a failed exchange is not reported as too few
    // measurements.
    if (link_.Status() != 0) {
        r.summary = KVO_TR_NOOP("kvo::TFormUSBIO", "The measurement count could not be read");
        return r;
    }
    // A count of 0 or 1 ends here with `started` true, because the probe did answer; the working
    // folder is not touched.
    if (r.count < 2) {
        r.started = true;
        r.outcome = FlowOutcome::NotEnoughMeasurements;
        return r;
    }
    WorkingCopy workingCopy(link_.WorkingDirectory());
    // Held until this method returns, so it covers the dump, the staged file and the backups'
    // shift, not just the transfer.
    const auto lock = workingCopy.LockForRead();
    if (!probe.USB_ProbeReadMemory(0, r.count, block_.SensorCount(), workingCopy.DumpPath(), sink,
                                   abort)) {
        return ReadNotDone(abort);
    }
    r.started = true;
    r.dump = workingCopy.DumpPath();
    // The sensor count used for the dump and the layout used for the conversion come from the same
    // block. An exception from here leaves the method without a result.
    r.outcome = ConvertAndInstallRead(workingCopy, block_, store_, sink,
                                      static_cast<std::uint64_t>(r.count));
    if (r.outcome == FlowOutcome::Loaded) {
        r.dataFile = workingCopy.Path();
        r.summary = workingCopy.LastRead().Text();
    } else {
        r.summary = std::string(OutcomeMessage(r.outcome));
    }
    return r;
}

// ---- TERN3 -------------------------------------------------------------------------------

int Tern3TestCommands::ReadNumMeas() {
    // The call leaves the count in the probe's values, from where it is returned.
    probe_.USB_ProbeReadNumMeas();
    return probe_.Values().count;
}

bool Tern3TestCommands::ReadHeader(const ProgressCallback& progress) {
    const bool read = probe_.USB_ProbeReadHeader();
    // The header read takes no callback, so progress makes one jump to 100, and none on failure.
    if (read && progress) progress(100);
    return read;
}

UsbTestCommands::MeasResult Tern3TestCommands::ReadMeas(ReadingSink& sink,
                                                        const CancelCheck& abort) {
    MeasResult r;
    r.count = ReadNumMeas();
    // One measurement is enough here, while the QPX204 read wants two; with none, both files stay
    // as they are.
    if (r.count <= 0) {
        r.started = true;
        r.outcome = FlowOutcome::MemoryEmpty;
        return r;
    }
    const auto dump = probe_.Link().WorkingDirectory() / "meas.tmp";
    if (!probe_.USB_ProbeReadMemory(dump, sink, abort)) {
        return ReadNotDone(abort);
    }
    r.started = true;
    r.dump = dump;
    r.dataFile = probe_.Link().WorkingDirectory() / "data.txt";
    const auto conversion = tern3data::ConvertTern3Dump(
        dump, r.dataFile, '.', [&sink](int percent) { sink.SetProgress(percent); });
    r.outcome = FlowOutcome::Loaded;
    r.summary = std::to_string(conversion.records) + " measurements";
    // The warning follows the count after a semicolon, and an empty one adds nothing.
    if (const std::string w = conversion.Warning(); !w.empty()) r.summary += "; " + w;
    return r;
}

}  // namespace kvo
