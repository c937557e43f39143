#pragma once
// Read Interval: the measurements between two dates, over the serial link, to a loaded data
// file. Two steps, as the menu runs them: the probe's counter and parameters first, then,
// once the user has chosen the dates, the interval itself.

#include <string>
#include <string_view>

#include "common/progress.h"
#include "data/measurement_store.h"
#include "flows/flow_outcome.h"
#include "flows/working_copy.h"
#include "link/comm_settings.h"
#include "link/probe_link.h"
#include "link/qpx204/serial_link.h"
#include "link/reading_progress.h"
#include "params/parameter_block.h"

namespace kvo {

struct IntervalStart {
    // Done when the interval can be asked for; else ConnectionFailed, MemoryReader,
    // NotEnoughMeasurements or MemoryEmpty.
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    int counter = 0;
};

// Connects, checks the kind (internal memory), reads the counter and the parameter block of
// `memory` when `readParameters` (the link CommMode picks reads them), disconnects. Throws
// IoError when the parameter block does not arrive.
IntervalStart PrepareIntervalRead(ProbeLink& link, Memory memory, bool readParameters,
                                  ParameterBlock& block);

// The interval window's first date: the probe's launch date (master field LAUNCH_DATE,
// "dd/mm/yy" as the probe keeps it, or "dd/mm/yyyy") as "dd/mm/yyyy"; empty when the field
// holds no date.
std::string IntervalStartText(std::string_view launchDate);

struct IntervalRequest {
    CommMode mode = CommMode::Serial;
    Memory memory = Memory::Internal;
    std::string start;  // "dd/mm/yyyy"
    std::string end;
};

// The "Read" button of the interval window: connect by CommMode, read the interval (serial
// mode only), disconnect, then convert, load and install as after a full read. Loaded,
// ConnectionFailed, IntervalEmpty, IntervalNotEnough, Cancelled or InvalidFile.
// `commandLink` is the link CommMode picks for commands; `serial` the serial link (used only
// in serial mode).
FlowOutcome ReadInterval(ProbeLink& commandLink, SerialLink* serial, WorkingCopy& workingCopy,
                         const IntervalRequest& request, ParameterBlock& block,
                         MeasurementStore& store, ReadingSink& sink, const CancelCheck& abort,
                         int* records = nullptr);

}  // namespace kvo
