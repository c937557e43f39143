#pragma once
// The TERN3's text data file "data.txt", made from the raw memory dump "meas.tmp" (64-byte
// records, nothing else): a title line, then one TAB-separated line per record, CR LF line
// ends. The record's layout is data/tern3_record.h.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "common/progress.h"
#include "data/tern3_record.h"

namespace kvo::tern3data {

using tern3::kRecordSize;

// "#Mes", TAB, "Date/Heure" and nine spaces, TAB, "Tps(s)" ... "Batt (V)" (no line end).
std::string TitleLine();

// The line of one record (its first 64 bytes; no line end): number + 1, "dd/mm/yy hh:nn:ss"
// (1 January 2000 at midnight when the bytes are no real date or time), counting time,
// cycles, cycle number, counter, HT, battery in volts in its shortest form ("12", "12.3")
// with `decimalSeparator`. Throws ConversionError when `record` is shorter than 64 bytes.
std::string RecordLine(std::span<const std::uint8_t> record, char decimalSeparator = '.');

struct ConversionResult {
    std::size_t records = 0;        // lines written
    std::size_t trailingBytes = 0;  // bytes after the last whole record, not converted
    // "meas.tmp ends with 12 bytes that are no whole record; they were left out." or empty.
    std::string Warning() const;
};

// Converts `dump` into `dataFile`, written through a SafeFileWriter (the old file stays until
// the new one is complete). `progress` gets position x 100 / size after each record. A
// trailing partial record is not converted but counted in the result. Throws IoError when a
// file cannot be read or written.
ConversionResult ConvertTern3Dump(const std::filesystem::path& dump,
                                  const std::filesystem::path& dataFile,
                                  char decimalSeparator = '.',
                                  const ProgressCallback& progress = {});

}  // namespace kvo::tern3data
