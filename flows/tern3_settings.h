#pragma once
// The TERN3's parameter set as "tern3.ini" keeps it: section "Header", entries "1" to "64"
// (the header's fields 0 to 63, default "0"), "Period" (seconds, default 3600) and "Cycles"
// (default 1).

#include <filesystem>
#include <optional>
#include <set>

#include "common/errors.h"
#include "common/ini_file.h"
#include "link/tern3/usb_commands.h"
#include "params/tern3_fields.h"

namespace kvo {

inline constexpr std::string_view kTern3HeaderSection = "Header";

// Fills the header, period and cycles of `values` from `ini`; missing entries read as their
// defaults. Throws ConversionError for a period or cycles that are no whole number in range.
void LoadTern3Parameters(const IniDocument& ini, tern3::ProbeValues& values);
// Writes the header, period and cycles of `values` into `ini`.
void StoreTern3Parameters(IniDocument& ini, const tern3::ProbeValues& values);

// A field of the parameter set that does not pass its check (params/tern3_fields.h):
// `field` 0..63, kPeriodControl or kCyclesControl.
struct Tern3FieldProblem {
    int field = 0;
    std::string value;
    FieldVerdict verdict;
    // "Durée de comptage (s) (Period): '0' is outside 1 to 99999", in UTF-8.
    std::string Text() const;
};

// The texts of a parameter set, as a file holds them or the window's edits show them, checked
// field by field (all when `fields` is null) and the nominal HT against the HT minimum and
// maximum. The first problem, nullopt when every field passes.
struct Tern3Texts {
    std::array<std::string, tern3::kHeaderFields> header;
    std::string period, cycles;
};
std::optional<Tern3FieldProblem> CheckTern3Texts(const Tern3Texts& texts,
                                                 const std::set<int>* fields = nullptr);
// Texts that passed CheckTern3Texts into `values` (the period and the cycles as numbers).
void StoreTern3Texts(const Tern3Texts& texts, tern3::ProbeValues& values);

// A parameter file that the user picked has no [Header] section: it is not one (an empty file,
// data.txt, anything else), and nothing of it is loaded.
class NotATern3ParameterFile : public Error {
  public:
    using Error::Error;
};

// Loads a parameter file the user picked (Charger, `probe params write`, `probe init`) into
// `values`: IoError when it cannot be read, NotATern3ParameterFile without [Header]; a field
// that does not pass its check is returned and `values` is left as it was. Entries missing
// from the section take the load defaults. The ";" of every field becomes "," as the window
// stores it (a ";" would end the field on the link).
std::optional<Tern3FieldProblem> LoadTern3ParameterFile(const std::filesystem::path& file,
                                                        tern3::ProbeValues& values);

}  // namespace kvo
