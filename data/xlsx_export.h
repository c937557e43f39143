#pragma once
// The calculated values of a loaded data file as an Excel workbook (".xlsx"): a sheet "Header"
// with the labelled header, and a sheet "Measurements" whose first row is the calculated
// export's heading, then one row per measurement: its index, its timestamp as a date-time cell
// (dd/mm/yyyy hh:mm) and every channel as a number cell holding the store's double exactly.
// The heading row is frozen; a file of more rows than a sheet takes goes on in "Measurements
// (2)" and so on. Rows are formatted and compressed on every core, as the ".xls" export does.

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "common/progress.h"
#include "data/formulas.h"
#include "data/measurement_store.h"
#include "params/parameter_block.h"

namespace kvo {

// The rows a sheet holds below its heading row.
inline constexpr std::size_t kWorkbookSheetRows = 1'048'575;

// Writes `dest` through a temporary file (the old file stays until the new one is whole).
// `progress` gets the share of the measurements written; `warning` what the workbook could not
// hold whole (a header value longer than a cell's 32,767 characters, cut there). Control
// characters of the header texts are escaped as the format allows ("_x000D_"), not dropped.
// Throws IoError.
void ExportWorkbook(
    const std::filesystem::path& dest, const MeasurementStore& store, const ParameterBlock& block,
    const FieldLabels& labels = {},
    const std::array<std::string, kChannelCount>& channelNames = DefaultChannelNames(),
    const ProgressCallback& progress = {}, std::size_t rowsPerSheet = kWorkbookSheetRows,
    const std::function<void(const std::string&)>& warning = {});

}  // namespace kvo
