#pragma once
// The TERN3's parameter set as "tern3.ini" keeps it: section "Header", entries "1" to "64"
// (the header's fields 0 to 63, default "0"), "Period" (seconds, default 3600) and "Cycles"
// (default 1).

#include "common/ini_file.h"
#include "link/tern3/usb_commands.h"

namespace kvo {

inline constexpr std::string_view kTern3HeaderSection = "Header";

// Fills the header, period and cycles of `values` from `ini`; missing entries read as their
// defaults. Throws ConversionError for a period or cycles that are no whole number in range.
void LoadTern3Parameters(const IniDocument& ini, tern3::ProbeValues& values);
// Writes the header, period and cycles of `values` into `ini`.
void StoreTern3Parameters(IniDocument& ini, const tern3::ProbeValues& values);

}  // namespace kvo
