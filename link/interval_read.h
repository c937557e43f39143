#pragma once
// Reading only the measurements between two dates, over the serial link.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/date_time.h"
#include "common/progress.h"
#include "data/measurement_store.h"
#include "link/comm_settings.h"
#include "link/probe_link.h"
#include "link/reading_progress.h"
#include "link/serial_link.h"
#include "params/parameter_block.h"

namespace kvo {

// The probe starts sending once it has found the first record of the interval; it may search
// a full memory first. A probe that sends nothing for this long is not going to.
inline constexpr int kIntervalFirstByteBoundMs = 60000;

// ((end - start + 1) x 1440 / period) rounded: the records the interval can hold.
int ExpectedIntervalCount(const DateTime& start, const DateTime& end, double periodMinutes);

// The result of RS_ProbeReadInterval: records received, or -1 when cancelled.
inline constexpr int kIntervalCancelled = -1;

// Sends the interval request and stores the records in the dump at `dumpPath` (possibly
// empty). Throws ConversionError for bad dates, PERIOD or N before anything is sent, and
// IoError when the probe never starts or stops without its end mark (no file written then).
int RS_ProbeReadInterval(SerialLink& link, int memory, std::string_view startText,
                         std::string_view endText, const ParameterBlock& block,
                         const std::filesystem::path& dumpPath, ReadingSink& sink,
                         const CancelCheck& abort);

enum class IntervalOutcome {
    Loaded,
    ConnectionFailed,      // "Connexion Failed !"
    NotEnough,             // "Not enough measurements in the selected interval."
    None,                  // "There are no measurement in the selected interval."
    Cancelled,
    InvalidFile,           // "Fichier invalide"
};
std::string_view IntervalOutcomeMessage(IntervalOutcome outcome);

struct IntervalRequest {
    CommMode mode = CommMode::Serial;
    int memory = 0;
    std::string start;  // "dd/mm/yyyy"
    std::string end;
    std::filesystem::path workingDirectory;
    bool englishMonths = true;
};

// The "Read" button of the interval window: connect by CommMode, read the interval (serial
// mode only), disconnect, then rotate, convert and load as after a full read.
// `commandLink` is the link CommMode picks for commands; `serial` the serial link (used only
// in serial mode).
IntervalOutcome ReadInterval(ProbeLink& commandLink, SerialLink* serial,
                             const IntervalRequest& request, ParameterBlock& block,
                             MeasurementStore& store, ReadingSink& sink,
                             const CancelCheck& abort, int* records = nullptr);

}  // namespace kvo
