/*
 * Runs the complete exchanges with a TERN3 probe: reading its parameters, its measurements or its
 * clock, writing parameters, and initializing it. Each flow opens the link through a
 * ConnectionBracket, sends its commands in a fixed order and reports a FlowOutcome, alone or
 * inside a result. Values pass through probe.Values(), which the read commands fill and the flows
 * then consult, so a later read replaces what an earlier one left there.
 */
#include "flows/tern3_flows.h"

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "flows/probe_bracket.h"
#include "flows/tern3_settings.h"
#include "params/field_checks.h"
#include "params/next_maintenance.h"

namespace kvo {

// ---- The flows ---------------------------------------------------------------------------

namespace {

// Needs an open connection, which the caller's bracket provides. ReadTern3 takes the count and the
// maintenance field from what this leaves in probe.Values().
void ReadValues(tern3::UsbProbe& probe) {
    probe.USB_ProbeReadVersion();
    probe.USB_ProbeReadNumMeas();
    probe.USB_ProbeReadHeader();
    probe.USB_ProbeReadPeriod();
    probe.USB_ProbeReadCycle();
}

// Delete the header, then write the header, period and cycles; false when the probe did not
// confirm the deletion (nothing written then).
bool EraseAndWrite(tern3::UsbProbe& probe, const SetupObserver& observer) {
    // The deletion comes first and its answer decides: unless the probe confirms it, none of the
    // three writes is sent.
    observer.Status("Effacement des param\xE8tres...");
    if (!probe.USB_ProbeDeleteHeader()) return false;
    observer.Status("Envoi des param\xE8tres...");
    probe.USB_ProbeWriteHeader(observer.progress);
    probe.USB_ProbeWritePeriod();
    probe.USB_ProbeWriteCycle();
    return true;
}

}  // namespace

FlowOutcome ReadTern3Parameters(tern3::UsbProbe& probe, const SetupObserver& observer) {
    ConnectionBracket bracket(probe.Link());
    if (!bracket.Connected()) return FlowOutcome::ConnectionFailed;
    observer.Status("Lecture des param\xE8tres...");
    ReadValues(probe);
    bracket.Close();
    return FlowOutcome::Done;
}

Tern3ReadResult ReadTern3(tern3::UsbProbe& probe, const Tern3ReadOptions& options,
                          ReadingSink& sink, const CancelCheck& abort) {
    Tern3ReadResult result;
    {
        // The inner block limits the bracket to the transfer, so the conversion further down works
        // from the dump file with the link already closed.
        ConnectionBracket bracket(probe.Link());
        if (!bracket.Connected()) return result;
        ReadValues(probe);
        result.count = probe.Values().count;
        if (result.count > 0) {
            sink.SetNextMaintenance(NextMaintenanceText(
                probe.Values().header[tern3::kNextMaintenanceField], !options.frenchMonths));
            sink.SetOperation("Reading Probe... Please Wait !");
            const auto dump = options.workingDirectory / "meas.tmp";
            if (!probe.USB_ProbeReadMemory(dump, sink, abort)) {
                result.outcome = FlowOutcome::Cancelled;
                return result;
            }
            // Set only after a complete transfer; a cancelled read returns with its count but
            // without a dump path.
            result.dump = dump;
        }
        bracket.Close();
    }
    if (result.count <= 0) {
        result.outcome = FlowOutcome::MemoryEmpty;
        return result;
    }
    sink.SetOperation("Processing Data... Please Wait !");
    result.dataFile = options.workingDirectory / "data.txt";
    result.conversion =
        tern3data::ConvertTern3Dump(result.dump, result.dataFile, options.decimalSeparator,
                                    [&sink](int percent) { sink.SetProgress(percent); });
    result.outcome = FlowOutcome::Loaded;
    return result;
}

FlowOutcome WriteTern3Parameters(tern3::UsbProbe& probe, const SetupObserver& observer) {
    ConnectionBracket bracket(probe.Link());
    if (!bracket.Connected()) return FlowOutcome::ConnectionFailed;
    if (!EraseAndWrite(probe, observer)) return FlowOutcome::CommunicationFailure;
    bracket.Close();
    return FlowOutcome::Done;
}

std::string Tern3InitResult::DifferenceText() const {
    // No field is set unless InitializeTern3 found a difference, and the text is then empty. The
    // number shown is the zero-based header index.
    if (!field) return {};
    return "Field " + std::to_string(*field) + ": sent \"" + CutValue(sent) + "\", read back \"" +
           CutValue(readBack) + "\"";
}

// Works in two connections: the first writes the parameters and reads the header back, the second
// deletes the measurements. A header that comes back different ends the flow before the second, so
// the probe's memory is then left as it was.
Tern3InitResult InitializeTern3(tern3::UsbProbe& probe, const SetupObserver& observer) {
    Tern3InitResult result;
    {
        ConnectionBracket bracket(probe.Link());
        if (!bracket.Connected()) return result;
        probe.USB_ProbeStop();
        if (!EraseAndWrite(probe, observer)) {
            result.outcome = FlowOutcome::CommunicationFailure;
            return result;
        }
        observer.Status("V\xE9rification des param\xE8tres...");
        // Must be a copy: USB_ProbeReadHeader puts its answer in the same probe.Values().header,
        // and a reference would compare the header with itself.
        const tern3::Header sent = probe.Values().header;
        probe.USB_ProbeReadHeader();
        bracket.Close();
        const tern3::Header& back = probe.Values().header;
        for (int i = 0; i < tern3::kHeaderFields; ++i) {
            // The first field that differs ends the comparison, so the result names the lowest
            // differing index even when several differ.
            if (sent[i] == back[i]) continue;
            result.outcome = FlowOutcome::InitializationFailed;
            result.field = i;
            result.sent = sent[i];
            result.readBack = back[i];
            return result;
        }
    }
    ConnectionBracket bracket(probe.Link());
    if (!bracket.Connected()) return result;
    observer.Status("Effacement de la m\xE9moire...");
    if (!probe.USB_ProbeDeleteMemory()) {
        result.outcome = FlowOutcome::CommunicationFailure;
        return result;
    }
    bracket.Close();
    // Changes the program's own copy, which would otherwise keep the count of an earlier read.
    probe.Values().count = 0;  // the memory is empty now
    result.outcome = FlowOutcome::Initialized;
    return result;
}

// When the connection fails, the caller's clock keeps its former value.
FlowOutcome ReadTern3Clock(tern3::UsbProbe& probe, DateTime& clock) {
    ConnectionBracket bracket(probe.Link());
    if (!bracket.Connected()) return FlowOutcome::ConnectionFailed;
    clock = probe.USB_ProbeReadClock();
    bracket.Close();
    return FlowOutcome::Done;
}

FlowOutcome SetTern3ClockAndReadParameters(tern3::UsbProbe& probe,
                                           const std::optional<DateTime>& newClock,
                                           const DateTime& now) {
    {
        ConnectionBracket bracket(probe.Link());
        if (!bracket.Connected()) return FlowOutcome::ConnectionFailed;
        // Without a new clock this step is skipped and the flow only reads the parameters.
        if (newClock) probe.USB_ProbeWriteClock(*newClock);
        ReadValues(probe);
        bracket.Close();
    }
    // Done after ReadValues, which would overwrite both fields with the probe's own. They take
    // `now`, not newClock, and change only the values held here; nothing is sent to the probe at
    // this point.
    probe.Values().header[3] = FormatDateTime(now, DateTimeFormat::ShortDate);
    probe.Values().header[2] = FormatDateTime(now, DateTimeFormat::HourMinute);
    return FlowOutcome::Done;
}

}  // namespace kvo
