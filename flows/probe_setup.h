#pragma once
// Setting a probe up, without windows: the Parameters window's Read Probe, Write Probe and
// Initialize, and the clock window's Modify and Keep. The windows show the status texts and
// the progress these report; the command-line tool prints them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/date_time.h"
#include "common/progress.h"
#include "flows/flow_outcome.h"
#include "link/comm_settings.h"
#include "link/probe_link.h"
#include "params/parameter_block.h"

namespace kvo {

// What an operation shows while it runs: its status line ("Reading Parameters...") and the
// progress of the header transfers (0..100).
struct SetupObserver {
    std::function<void(std::string_view)> status;
    ProgressCallback progress;
    void Status(std::string_view text) const {
        if (status) status(text);
    }
    void Progress(int percent) const {
        if (progress) progress(percent);
    }
};

// The modem link carries no parameter block: Write Probe and Initialize refuse it before they
// touch the probe (deleting the header with nothing to write after it would lose it).
inline bool CanTransferParameters(CommMode mode) {
    return mode != CommMode::Modem;
}

// Read Probe: version, both counters and the header of the internal memory. Done or
// ConnectionFailed; `block` changes only when the whole header arrived (else IoError).
FlowOutcome ReadProbeParameters(ProbeLink& link, ProbeParameters& info, ParameterBlock& block,
                                const SetupObserver& observer);

// Write Probe: delete the probe's header, then write units 0..N of `block`. Done,
// ConnectionFailed or CommunicationFailure (the probe did not confirm the deletion: nothing
// written). N is checked before anything is sent (ConversionError/Error).
FlowOutcome WriteProbeParameters(ProbeLink& link, const ParameterBlock& block,
                                 const SetupObserver& observer);

struct InitializationResult {
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    // InitializationFailed: the first field (unit, index) that came back different, with the
    // text sent and the text read back; nullopt when the header did not come back at all.
    std::optional<std::pair<int, int>> difference;
    std::string sent, readBack;
    // One line for the user: "PERIOD: sent "15", read back "16"".
    std::string DifferenceText() const;
    // The name of the field that came back different ("PERIOD", "COEF_RADON2"); empty when
    // there is none.
    std::string DifferenceField() const;
};

// Initialize: stop the acquisition, delete the header, write `block`, read it back into `block`
// and compare with what was sent; only when every field of units 0..N matches, erase the data
// memory and start the acquisition. Initialized, ConnectionFailed, CommunicationFailure or
// InitializationFailed (the memory untouched). `info` receives what the serial read-back
// reports (version, counters).
InitializationResult InitializeProbe(ProbeLink& link, ParameterBlock& block, ProbeParameters& info,
                                     const SetupObserver& observer);

// The Initialization menu before the clock window: connect, refuse a memory reader, read the
// probe's clock, disconnect. Done, ConnectionFailed or MemoryReader. A clock that does not read
// as a date and time is no failure: `clock.clock` stays empty, the probe's text is kept, and
// the clock window lets the user set it.
FlowOutcome ReadProbeClock(ProbeLink& link, ProbeClockReading& clock);

// The clock window's Modify (with the clock to write) and Keep (without).
struct ClockRequest {
    std::optional<DateTime> newClock;  // Modify: the probe's new clock
    bool readParameters = true;        // false in the modem mode after Modify
    DateTime now;                      // the computer's clock: the launch date and time
};
struct ClockResult {
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    // False when the parameters were to be read and the header did not arrive whole: the
    // block still holds what it held before, which is not this probe's.
    bool headerRead = false;
};
// Connect, write the clock (Modify), read version, counters and header, disconnect, and set
// LAUNCH_DATE ("dd/mm/yy") and LAUNCH_TIME ("hh:nn") from `now`. Done or ConnectionFailed.
ClockResult SetClockAndReadParameters(ProbeLink& link, const ClockRequest& request,
                                      ProbeParameters& info, ParameterBlock& block,
                                      const SetupObserver& observer);

}  // namespace kvo
