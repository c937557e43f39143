#pragma once
// Conversion of data files into files for spreadsheet users: a raw text file (".txt", the
// header as labelled values and the raw integers of every measurement) and a calculated file
// (".xls", the physical values of every channel), both TAB-separated 8-bit text with CR LF.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/progress.h"
#include "data/measurement_store.h"
#include "params/parameter_block.h"

namespace kvo {

// Writes the raw text file `dest` from the data file `source`, read directly. A source in the
// 32-field layout is read as the loader reads it. Throws IoError, ConversionError (a value that
// is not an integer, an impossible date) and Error (no HEADER or MEASUREMENTS line), naming
// the file; `dest` is only replaced by a complete file.
void ExportRawText(const std::filesystem::path& source, const std::filesystem::path& dest,
                   const FieldLabels& labels = {});

// Writes the calculated file `dest` from a loaded store and its parameter block; all N sensors
// of the block. Numbers in the general format with `decimalSeparator`.
void ExportCalculated(
    const std::filesystem::path& dest, const MeasurementStore& store, const ParameterBlock& block,
    char decimalSeparator = '.', const FieldLabels& labels = {},
    const std::array<std::string, kChannelCount>& channelNames = DefaultChannelNames());

// The columns of the calculated export after "#Meas" and "Date/Hour": every sensor channel of
// sensors 1..n ("Radon (Bq/m3) #2"), then the master's channels.
// The calculated values as a tidy CSV for analysis tools (pandas, R): UTF-8, one heading row
// ("measurement", "time", then the calculated export's column names with the sensor in each),
// commas with RFC 4180 quoting, "." decimals as the shortest text that reads back as the same
// double, times in ISO 8601 ("2024-03-05T09:07:00", the probe's local time, no zone).
void ExportCsv(const std::filesystem::path& dest, const MeasurementStore& store,
               const ParameterBlock& block,
               const std::array<std::string, kChannelCount>& channelNames = DefaultChannelNames());

struct CalculatedColumn {
    int channel = 0;
    int slot = 0;         // the sensor; 0 for the master's channels (held in slot 1 of the store)
    std::string heading;  // Windows-1252
};
std::vector<CalculatedColumn> CalculatedColumns(
    int n, const std::array<std::string, kChannelCount>& channelNames = DefaultChannelNames());

// Destination of `source` in `destDir` with the extension `extension` (".txt", ".xls").
std::filesystem::path ExportDestination(const std::filesystem::path& destDir,
                                        const std::filesystem::path& source,
                                        const std::string& extension);

// Progress of the conversion of a list of `count` sources: after the raw file of entry i when
// both outputs are made, and after entry i is done.
int ConvertProgressAfterRaw(std::size_t i, std::size_t count);
int ConvertProgressAfterEntry(std::size_t i, std::size_t count);

// Progress of entry i of `count` once `step` of its `steps` outputs are written (each checked
// output takes an equal share of an entry), rounded half to even.
int ConvertProgress(std::size_t i, std::size_t count, std::size_t step, std::size_t steps);

// "Convert" is offered with at least one source and at least one of the outputs.
bool ConversionPossible(std::size_t sources, bool raw, bool calculated, bool workbook = false,
                        bool csv = false);

// The destination folder the user typed or chose, before anything is written into it: throws
// IoError when it is empty or names no existing folder (an empty one would write beside the
// program).
void CheckDestinationFolder(const std::filesystem::path& folder);

struct ConversionRequest {
    std::vector<std::filesystem::path> sources;
    std::filesystem::path destDir;
    bool raw = true;
    bool calculated = true;
    bool workbook = false;  // the Excel workbook (".xlsx") of the calculated values
    bool csv = false;       // a tidy CSV of the calculated values (".csv"), for analysis tools
    char decimalSeparator = '.';
    FieldLabels labels;
    std::array<std::string, kChannelCount> channelNames = DefaultChannelNames();
};

struct ConversionCallbacks {
    ProgressCallback progress;                        // over the whole list
    std::function<void(const std::string&)> warning;  // a source skipped, and why
};

struct ConversionReport {
    std::vector<std::filesystem::path> written;
    std::vector<std::filesystem::path> skipped;  // sources the loader refused (no ".xls", ".xlsx")
};

// The "Convert" run over the list: the raw file, then (loaded into a store of its own) the
// calculated file and the workbook of every source. A source the loader refuses gets no calculated
// file and a warning; other errors end the run by throwing, files already written stay.
ConversionReport RunConversion(const ConversionRequest& request,
                               const ConversionCallbacks& callbacks = {});

}  // namespace kvo
