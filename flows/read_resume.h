#pragma once
// A serial memory read that ended before every record arrived (the probe stopped sending, the
// cable was pulled, the user cancelled) is kept for a resume: its complete records in
// "meas.part" of the working folder, what they are in "meas.part.ini". The resume asks the
// probe only for the rest, with the interval request, and ends as a full read does.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/date_time.h"
#include "common/progress.h"
#include "data/measurement_store.h"
#include "flows/read_all_data.h"
#include "flows/working_copy.h"
#include "link/probe_kind.h"
#include "link/probe_link.h"
#include "link/qpx204/serial_link.h"
#include "link/reading_progress.h"
#include "params/parameter_block.h"

namespace kvo {

inline constexpr std::string_view kPartFileName = "meas.part";
inline constexpr std::string_view kPartStateName = "meas.part.ini";
// Where the serial link leaves the records of a transfer that broke off, before they are kept.
inline constexpr std::string_view kCutFileName = "meas.cut";

// What "meas.part.ini" says of "meas.part".
struct PartialRead {
    std::string probeNumber;  // master field #PROBE
    Memory memory = Memory::Internal;
    int sensors = 0;    // N_SLAVES: the records' length
    int announced = 0;  // the count the probe announced for the read
    int held = 0;       // complete records in meas.part
    DateTime last;      // date and time of the last record held
};

// The partial read of `directory`, or nothing when there is none or when its two files do not
// agree (a part of another size than its state says is never resumed, nor removed). Throws
// IoError when a file exists and cannot be read.
std::optional<PartialRead> LoadPartialRead(const std::filesystem::path& directory);

// Keeps the first `records` complete records of `source` (records of `sensors` sensors of the
// read described by the other fields of `read`) as the partial read of `directory`: moved
// there when `move`, else copied. A partial read already kept that holds these same records and
// more stays as it is (a later read that broke off sooner). Only the records up to the first
// one that fails the record checks are kept (a valid date; a measurement number one more than
// the one before, modulo 65,536), less the record before a break, which may hold the loss:
// `dropped` receives how many records were left out.
// Returns the records now kept for a resume (0 when none could be). Throws IoError.
int KeepPartialRead(const std::filesystem::path& directory, const std::filesystem::path& source,
                    bool move, PartialRead read, int* dropped = nullptr);

// Removes meas.part and its state (after a read that succeeded).
void ForgetPartialRead(const std::filesystem::path& directory);

// The records of a resume: those held, then those the interval read brought that are not held
// already (same measurement number and date-time), up to `count` (the probe's count now).
// Unless `whole` (an interval read that stopped too), fewer than `count` is no refusal: the
// records joined are the longer part to keep.
struct ResumedRecords {
    std::string records;  // empty when refused
    int resent = 0;       // records of the interval read that were held already
    // Why the records do not make the probe's memory (KVO_TR_NOOP "kvo::Outcome"); empty when
    // they do.
    std::string_view refusal;
    // Which record and which bytes, when a record sent again differs from the one held
    // ("measurement 481 (record 481 held): bytes 9 to 12 differ").
    Message detail;
};
ResumedRecords MergeResumedRecords(std::string_view held, std::string_view rest,
                                   std::size_t recordLength, int count, bool whole = true);

// The date and time a record carries (bytes 2..7: day, month, year - 2000, hour, minute,
// second); nothing when they are not a valid date.
std::optional<DateTime> RecordDateTime(std::string_view record);

// Resumes the partial read of the working folder over the serial link: connects through
// `link` (the serial probe link of `serial`), checks that it is the same probe (probe number,
// sensors, a count not smaller than the one announced), asks with the interval request for the
// records from the day of the last one held to the probe's date, drops those held already,
// and converts, loads and installs the whole as a full read does; the result is the read an
// uninterrupted transfer would have given. `request.memory` must be the part's. Loaded (meas.part
// and its state removed), ResumeRefused (with `refusal`; meas.part kept), ConnectionFailed,
// MemoryReader, Cancelled or InvalidFile / ReadDamaged as after a full read. Errors escape as
// from ReadAllData. A resume that is cut or cancelled in turn adds the records it received to
// meas.part (`keptForResume`, and the error's text, say how many it holds then).
ReadAllDataResult ResumeReadAllData(ProbeLink& link, SerialLink& serial, WorkingCopy& workingCopy,
                                    const ReadAllDataRequest& request, ParameterBlock& block,
                                    MeasurementStore& store, ReadingSink& sink,
                                    const CancelCheck& abort);

}  // namespace kvo
