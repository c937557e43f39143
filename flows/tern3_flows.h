#pragma once
// The TERN3's probe flows, without windows: the main window's "Lecture" (probe values, memory
// into "meas.tmp", then "data.txt"), the parameters window's "Lire", "Ecrire" and
// "Initialiser". Every flow connects and disconnects on every way out. The links to a real or
// a simulated TERN3 are opened by probes/tern3_links.h.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/tern3_data_file.h"
#include "flows/flow_outcome.h"
#include "flows/probe_setup.h"
#include "link/link_clock.h"
#include "link/reading_progress.h"
#include "link/tern3/usb_commands.h"
#include "link/usb_device.h"

namespace kvo {

// ---- The flows ---------------------------------------------------------------------------

// "Lire" (and the first half of "Lecture"): version, count, header, period and cycles into
// probe.Values(). Done or ConnectionFailed; IoError when the header came short.
FlowOutcome ReadTern3Parameters(tern3::UsbProbe& probe, const SetupObserver& observer = {});

struct Tern3ReadResult {
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    int count = 0;                           // measurements the probe announced
    std::filesystem::path dump, dataFile;    // set when the memory was read / converted
    tern3data::ConversionResult conversion;  // records written, a trailing part left out
};

struct Tern3ReadOptions {
    std::filesystem::path workingDirectory;  // "meas.tmp" and "data.txt" go here
    char decimalSeparator = '.';
    bool frenchMonths = true;  // the next-maintenance label's language (field 5, "mm/yyyy")
};

// "Lecture": the probe values, then, when the count is above 0, the memory into "meas.tmp";
// disconnect; then the conversion into "data.txt". Loaded, ConnectionFailed, MemoryEmpty (the
// files untouched) or Cancelled (the dump and the data file as they were).
Tern3ReadResult ReadTern3(tern3::UsbProbe& probe, const Tern3ReadOptions& options,
                          ReadingSink& sink, const CancelCheck& abort = {});

// "Ecrire": delete the header, write the header, the period and the cycles of
// probe.Values(). Done, ConnectionFailed or CommunicationFailure (the probe did not confirm
// the deletion: nothing written).
FlowOutcome WriteTern3Parameters(tern3::UsbProbe& probe, const SetupObserver& observer = {});

struct Tern3InitResult {
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    // InitializationFailed: the first field that came back different, with both texts.
    std::optional<int> field;
    std::string sent, readBack;
    // "Field 21: sent "30", read back "31"" or empty.
    std::string DifferenceText() const;
};

// "Initialiser": stop, the erase and the three writes of "Ecrire", read the header back and
// compare its 64 fields with what was sent; only when all match, connect again and erase the
// memory. Initialized, ConnectionFailed, CommunicationFailure (an erase not confirmed) or
// InitializationFailed (the memory untouched). probe.Values().header holds what came back.
Tern3InitResult InitializeTern3(tern3::UsbProbe& probe, const SetupObserver& observer = {});

// "Initialisation" of the main window: the probe's clock into `clock`. Done or
// ConnectionFailed; the link's ConversionError for bytes that are no date or time.
FlowOutcome ReadTern3Clock(tern3::UsbProbe& probe, DateTime& clock);

// The clock window's "Modifier" (with `newClock`) and "Conserver" (without): connect, set the
// clock, read version, count, header, period and cycles, disconnect; then the launch date
// (field 3, "dd/mm/yy") and time (field 2, "hh:nn") from `now`, the computer's clock. Done or
// ConnectionFailed (nothing written then).
FlowOutcome SetTern3ClockAndReadParameters(tern3::UsbProbe& probe,
                                           const std::optional<DateTime>& newClock,
                                           const DateTime& now);

}  // namespace kvo
