#pragma once
// Loading a data file into the measurement store and the parameter block, and the pieces of
// its text that the exports, the merge and the dump conversion share.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/date_time.h"
#include "common/progress.h"
#include "data/measurement_store.h"
#include "params/parameter_block.h"

namespace kvo {

enum class LoadResult {
    Loaded,     // the store holds the file's measurements
    Refused,    // not a data file (no END when demanded, no HEADER, no MEASUREMENTS)
    Cancelled,  // the cancel check said stop; the store is empty
};

struct LoadOutcome {
    LoadResult result = LoadResult::Refused;
    int headerLines = 64;  // per unit: 64, or 32 for the older layout
};

// Reads the data file at `path` into `store` and `block` (units 0..N from its HEADER; fields
// beyond the file's header lines empty). `checkEnd` demands the END marker (not for files in
// the 32-field layout). Measurements with an impossible date or a value that is not a number
// are dropped; see the .cpp for the exact rules. The measurements are read in `parts` pieces
// side by side (0: one per core for a large file); the result does not depend on it.
// Throws ConversionError (CONFIG_PROBE, N_SLAVES, CONFIG_SENSOR, coefficients), ArithmeticError
// (PERIOD 0) and IoError; after a throw or a cancel the store is empty, never half-loaded.
LoadOutcome LoadDataFile(const std::filesystem::path& path, bool checkEnd, MeasurementStore& store,
                         ParameterBlock& block, const ProgressCallback& progress = {},
                         const CancelCheck& cancel = {}, int parts = 0);

// Text the loader looks for; also used by the exports and the merge.
inline constexpr std::string_view kHeaderMark = "HEADER";
inline constexpr std::string_view kMeasurementsMark = "MEASUREMENTS";
inline constexpr std::string_view kEndMark = "END";
inline constexpr std::string_view kCommentsKey = "COMMENTS";

class LineReader;
// Reads the `lines` header lines of `unit` (fields 0..lines-1) into the block; the fields after
// them become empty, and in the older layout the master's comment moves from field 31 to 63.
void ReadHeaderUnit(LineReader& in, ParameterBlock& block, int unit, int lines);

// Values of one unit line: the unit number dropped, then 16 decimal integers separated by TAB.
// False when any of the 16 is missing or not an integer.
bool ParseUnitLine(std::string_view line, std::int64_t (&values)[16]);
// The same for a line followed by at least LineReader::kPadding readable bytes (a line from
// LineReader::Next), without copying it.
bool ParseUnitLinePadded(std::string_view line, std::int64_t (&values)[16]);

// The timestamp of a master line's values (day 2, month 3, year-2000 4, hour 5, minute 6,
// second 7); nullopt for an impossible date or time.
std::optional<DateTime> MasterLineTime(const std::int64_t (&values)[16]);

}  // namespace kvo
