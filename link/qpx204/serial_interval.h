#pragma once
// The QPX204's interval request over the serial link: only the measurements between two dates.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/date_time.h"
#include "common/progress.h"
#include "link/qpx204/serial_link.h"
#include "link/reading_progress.h"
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
// IoError when the probe never starts or stops without its end mark, PortError when the port
// fails (the dump not written then). When `cutPath` is given, the records received before a
// cancel, a stop or a port failure go there first (when one arrived).
int RS_ProbeReadInterval(SerialLink& link, int memory, std::string_view startText,
                         std::string_view endText, const ParameterBlock& block,
                         const std::filesystem::path& dumpPath, ReadingSink& sink,
                         const CancelCheck& abort, const std::filesystem::path& cutPath = {});

}  // namespace kvo
