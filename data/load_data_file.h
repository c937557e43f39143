#pragma once
// Loading a data file into the measurement store and the parameter block, and the pieces of
// its text that the exports, the merge and the dump conversion share.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/message.h"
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
    Message reason;        // why the file was refused ("no END line: the file is not complete...")
    // Loaded: the measurement blocks of the file, and the numbers (from 0) of the first ones
    // dropped (an impossible date, a value that is not a number).
    std::uint64_t blocks = 0;
    std::vector<std::uint64_t> firstDropped;
    // The file ended in the middle of its last block (a master line without all its sensor
    // lines): that block was dropped, not stored with zeros for what is missing.
    bool lastBlockCut = false;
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

}  // namespace kvo
