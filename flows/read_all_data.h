#pragma once
// "Read All Data" without windows: from the probe to a loaded data file. The main window shows
// the reading window and the outcome's message; the command-line tool prints them.

#include <string>
#include <string_view>

#include "common/message.h"
#include "common/progress.h"
#include "data/measurement_store.h"
#include "flows/flow_outcome.h"
#include "flows/working_copy.h"
#include "link/probe_link.h"
#include "link/reading_progress.h"
#include "params/next_maintenance.h"
#include "params/parameter_block.h"

namespace kvo {

struct ReadAllDataResult {
    FlowOutcome outcome = FlowOutcome::ConnectionFailed;
    ProbeParameters parameters;
    int counter = 0;  // the counter of the memory read
    // A cancelled serial read: the records kept in meas.part for a resume.
    int keptForResume = 0;
    // A resume: the records the interval read brought again (held already), and why a refused
    // resume was refused (KVO_TR_NOOP "kvo::Outcome").
    int resent = 0;
    std::string_view refusal;
    Message refusalDetail;  // which record and which bytes, when there is more to say
};

struct ReadAllDataRequest {
    Memory memory = Memory::Internal;  // External: the memory menu's read (no kind check)
    bool englishMonths = true;
};

// Runs the flow: Loaded, ConnectionFailed, MemoryReader, NotEnoughMeasurements, MemoryEmpty,
// Cancelled or InvalidFile. The link is always disconnected at the end, also when an error
// escapes (file errors, a bad parameter block), which the caller reports; the working copy
// and its backups change only when the read is loaded. Over a link that keeps cut reads
// (serial), a transfer that breaks off or is cancelled leaves its complete records in
// meas.part for a resume (flows/read_resume.h; the error's text then says so), and a loaded
// read removes meas.part.
ReadAllDataResult ReadAllData(ProbeLink& link, WorkingCopy& workingCopy,
                              const ReadAllDataRequest& request, ParameterBlock& block,
                              MeasurementStore& store, ReadingSink& sink, const CancelCheck& abort);

}  // namespace kvo
