#pragma once
// One check per kind of parameter field, for every path that sends a block to a probe or writes
// it to a file: the pages of both programs and both command-line tools call these, so a value is
// refused everywhere with the same words. The block itself stays a table of texts; the checks
// run where a value is about to leave (Write Probe, Initialize, Save File, the tools' files).

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "params/parameter_block.h"

namespace kvo {

enum class FieldKind {
    Text,     // free text: only its length is checked (";" and line breaks are replaced on the
              // way to the probe)
    Integer,  // an optional "-" and decimal digits, within [min, max]
    Decimal,  // a finite decimal number with "." (and "," where `comma`)
    Month,    // "mm/yyyy"; "0" and empty: never set
    Hour,     // "h" or "hh", 0 to 23; "0" and empty: never set
    Date,     // "dd/mm/yy", a real day; "0" and empty: never set
    Time,     // "hh:nn"; "0" and empty: never set
    Digits,   // digits only (a PIN, a port), at most `maxLength`; empty allowed
};

struct FieldRule {
    FieldKind kind = FieldKind::Text;
    std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t max = std::numeric_limits<std::int64_t>::max();
    int maxLength = 0;   // Text: characters; Digits: digits; 0: no limit
    bool comma = false;  // Decimal: the regional "," is a separator too
};

// Why a value does not pass its rule. `reason` is an English text marked for translation in
// context "kvo::FieldCheck" that reads after the quoted value; "%1" and "%2" in it stand for
// `low` and `high` (the range, or the length limit in `low`).
struct FieldVerdict {
    const char* reason = nullptr;
    std::int64_t low = 0, high = 0;
    bool Passed() const { return reason == nullptr; }
    // The reason with its numbers, in English.
    std::string Reason() const;
};

FieldVerdict CheckField(const FieldRule& rule, std::string_view value);

// A value as a message shows it: cut at 80 characters, an ellipsis (Windows-1252 "\x85") after
// the cut; quoted in single quotes by QuotedValue.
std::string CutValue(std::string_view value);
std::string QuotedValue(std::string_view value);
// "<name>: '<value>' <reason>", the whole message of a refused value, in English.
std::string FieldProblemText(std::string_view name, std::string_view value,
                             const FieldVerdict& verdict);

// ---- The QPX204's parameter block ------------------------------------------------------------

// The rule of field `index` of `unit` (master table for unit 0), from the parameter table.
FieldRule RuleOf(int unit, int index);

// The name of a field in messages: its label (without its TAB) and its key, "Measurement Period
// (mn) (PERIOD)", with the sensor's number after a sensor key ("RN_C_SENSOR2").
std::string FieldDisplayName(int unit, int index, const FieldLabels& labels = {});

struct FieldProblem {
    int unit = 0, index = 0;
    std::string value;
    FieldVerdict verdict;
    // "Measurement Period (mn) (PERIOD): '1 5' is not a whole number".
    std::string Text(const FieldLabels& labels = {}) const;
};

using FieldSet = std::set<std::pair<int, int>>;  // (unit, index)

// The first field of `fields` among units 0..N of `block` whose value fails its rule; N_SLAVES
// is checked first when it is in `fields` (or when `fields` is null: every field of units
// 0..N, as the command-line tools check a file). nullopt when all pass.
std::optional<FieldProblem> FirstFieldProblem(const ParameterBlock& block,
                                              const FieldSet* fields = nullptr);

}  // namespace kvo
