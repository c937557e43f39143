/*
 * Moves a TERN3 parameter set between an ini document, editable texts and the probe's values. One
 * load path takes the 64 fields unchecked and throws for a bad period or cycles; the other, for a
 * file the user picked, collects everything as texts, checks them and hands back the first
 * problem. Both build the whole set aside and fill the caller's values last, so a refused set
 * changes nothing there. Storing texts relies on the check having run before.
 */
#include "flows/tern3_settings.h"

#include <string>

#include "common/cp1252_table.h"
#include "common/errors.h"
#include "common/number_format.h"

namespace kvo {

namespace {

// Reads the entry as text, or `fallback` when it is missing, and accepts it between `lo` and `hi`,
// both included. The 64-bit value holds the period's upper limit 0xFFFFFFFF whole, so the range is
// tested before the caller narrows it: a period of 0 or 4294967296 throws instead of wrapping.
std::int64_t WholeEntry(const IniDocument& ini, std::string_view name, std::string_view fallback,
                        std::int64_t lo, std::int64_t hi) {
    const std::string text = ini.ReadString(kTern3HeaderSection, name, fallback);
    std::int64_t value = 0;
    if (!TryParseInteger(text, value) || value < lo || value > hi) {
        throw ConversionError(
            Message(KVO_TR_NOOP("kvo::Messages", "'%1' is not a valid %2 (%3 to %4)"),
                    {text, std::string(name), lo, hi}));
    }
    return value;
}

}  // namespace

void LoadTern3Parameters(const IniDocument& ini, tern3::ProbeValues& values) {
    tern3::Header header;
    // Entries count from 1 and fields from 0: entry "1" fills header[0], entry "64" header[63].
    for (int i = 0; i < tern3::kHeaderFields; ++i)
        header[i] = ini.ReadString(kTern3HeaderSection, std::to_string(i + 1), "0");
    const auto period = WholeEntry(ini, "Period", "3600", 1, 0xFFFFFFFF);
    const auto cycles = WholeEntry(ini, "Cycles", "1", 0, 255);
    // Nothing above touched `values`; both numbers are in range by now, so the casts lose nothing.
    values.header = std::move(header);
    values.period = static_cast<std::uint32_t>(period);
    values.cycles = static_cast<int>(cycles);
}

std::string Tern3FieldProblem::Text() const {
    // The names are UTF-8, the values the probe's bytes.
    return Tern3FieldName(field) + ": " + Cp1252ToUtf8(QuotedValue(value)) + " " + verdict.Reason();
}

// Goes through the header fields in order, then the period, then the cycles, and stops at the
// first that fails. A field left out of `fields` counts as passed, which lets a caller check a few
// edits alone.
std::optional<Tern3FieldProblem> CheckTern3Texts(const Tern3Texts& texts,
                                                 const std::set<int>* fields) {
    const auto check = [&](int field,
                           const std::string& value) -> std::optional<Tern3FieldProblem> {
        if (fields && !fields->count(field)) return std::nullopt;
        FieldVerdict v = CheckField(Tern3RuleOf(field), value);
        // The comparison with the two limits comes after the field's own rule, so a malformed
        // nominal HT is reported as such and not as out of bounds.
        if (v.Passed() && field == tern3::kNominalHtField)
            v = CheckNominalHt(value, texts.header[tern3::kMinimumHtField],
                               texts.header[tern3::kMaximumHtField]);
        if (v.Passed()) return std::nullopt;
        return Tern3FieldProblem{field, value, v};
    };
    for (int i = 0; i < tern3::kHeaderFields; ++i) {
        if (auto p = check(i, texts.header[static_cast<std::size_t>(i)])) return p;
    }
    if (auto p = check(kPeriodControl, texts.period)) return p;
    return check(kCyclesControl, texts.cycles);
}

std::optional<Tern3FieldProblem> LoadTern3ParameterFile(const std::filesystem::path& file,
                                                        tern3::ProbeValues& values) {
    std::error_code ec;
    // With the error code this test does not throw by itself: a missing file and a folder both end
    // in the IoError.
    if (!std::filesystem::is_regular_file(file, ec))
        throw IoError(
            Message(KVO_TR_NOOP("kvo::Messages", "Cannot open file %1"), {file.string()}));
    const IniDocument ini = IniDocument::Load(file);
    if (!ini.HasSection(kTern3HeaderSection)) {
        throw NotATern3ParameterFile(
            Message(KVO_TR_NOOP("kvo::Messages",
                                "File %1 is not a parameter file: it has no [Header] section"),
                    {file.string()}));
    }
    Tern3Texts texts;
    for (int i = 0; i < tern3::kHeaderFields; ++i) {
        // Converted before the check, so that the text checked is exactly the text stored.
        texts.header[static_cast<std::size_t>(i)] =
            StorableComment(ini.ReadString(kTern3HeaderSection, std::to_string(i + 1), "0"));
    }
    texts.period = ini.ReadString(kTern3HeaderSection, "Period", "3600");
    texts.cycles = ini.ReadString(kTern3HeaderSection, "Cycles", "1");
    if (auto problem = CheckTern3Texts(texts)) return problem;
    StoreTern3Texts(texts, values);
    return std::nullopt;
}

void StoreTern3Texts(const Tern3Texts& texts, tern3::ProbeValues& values) {
    // The parse results are not looked at and the casts have no range test: the texts must have
    // passed CheckTern3Texts.
    std::int64_t period = 0, cycles = 0;
    TryParseInteger(texts.period, period);
    TryParseInteger(texts.cycles, cycles);
    for (int i = 0; i < tern3::kHeaderFields; ++i)
        values.header[i] = texts.header[static_cast<std::size_t>(i)];
    values.period = static_cast<std::uint32_t>(period);
    values.cycles = static_cast<int>(cycles);
}

void StoreTern3Parameters(IniDocument& ini, const tern3::ProbeValues& values) {
    // The same numbering from 1 as in the loads, so each field comes back to its own place.
    for (int i = 0; i < tern3::kHeaderFields; ++i)
        ini.WriteString(kTern3HeaderSection, std::to_string(i + 1), values.header[i]);
    ini.WriteInteger(kTern3HeaderSection, "Period", values.period);
    ini.WriteInteger(kTern3HeaderSection, "Cycles", values.cycles);
}

}  // namespace kvo
