/*
 * Describes the TERN3's parameter fields by number (label, caption, file entry, checking rule) and
 * converts the texts of the nominal high voltage and the comment. The functions keep no state, so
 * they can be called in any order. Labels are found by position in a table, captions and rules by
 * searching kTern3Controls; a field without a row there falls back to its label and a default
 * rule. ClampNominalHt corrects a value, while CheckNominalHt only reports on it.
 */
#include "params/tern3_fields.h"

#include <algorithm>

#include "common/errors.h"
#include "common/number_format.h"

namespace kvo {

std::string Tern3FieldLabel(int index) {
    static const char* const kLabels[32] = {
        KVO_TR_NOOP("kvo::Tern3Fields", "Type de sonde"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Numéro de sonde"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Heure de lancement"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Date de lancement"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Dernière Maintenance"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Prochaine Maintenance"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Intervalle entre deux maintenances"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Configuration"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Tension de Batterie Basse (V)"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Tension de Batterie Minimum (V)"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Temps d'attente avant Extinction"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Durée avant mise en veille"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Durée d'affichage des résultats"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Réservé"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Coefficient Batterie"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Réservé"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Réservé"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Haute-Tension Nominale"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Coefficient Haute-Tension"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Haute-Tension Minimum"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Haute-Tension Maximum"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Temps de stabilisation"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Fréquence Led Test"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Nombre maximum de mesures"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Nombre de mesures affichables"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Reserved"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Reserved"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Reserved"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Reserved"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Reserved"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Reserved"),
        KVO_TR_NOOP("kvo::Tern3Fields", "Commentaires"),
    };
    // Fields 32 to 63 have no entry, and neither do kPeriodControl (64) and kCyclesControl (65),
    // whose captions come from kTern3Controls.
    if (index >= 0 && index < 32) return kLabels[index];
    return "Reserved";
}

std::string ClampNominalHt(std::string_view nominal, std::string_view minimum,
                           std::string_view maximum) {
    std::int64_t n = 0, lo = 0, hi = 0;
    if (!TryParseInteger(nominal, n)) return std::string(nominal);
    std::string result(nominal);
    if (TryParseInteger(maximum, hi) && n > hi) {
        result = std::string(maximum);
        // The minimum test must see the clamped value. With a minimum of 850 above a maximum of
        // 800, 900 first becomes 800 and then 850, so the minimum wins when the limits contradict
        // each other.
        n = hi;
    }
    if (TryParseInteger(minimum, lo) && n < lo) result = std::string(minimum);
    return result;
}

std::string StorableComment(std::string_view typed) {
    std::string s;
    s.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c == '\r') {
            // The CR of a CR LF pair is dropped and its LF writes the TAB, so the pair gives one
            // TAB, not two. A CR on its own still counts as a break.
            if (i + 1 < typed.size() && typed[i + 1] == '\n') continue;
            s += '\t';
        } else if (c == '\n') {
            s += '\t';
        } else if (c == ';') {
            s += ',';
        } else {
            s += c;
        }
    }
    return s;
}

// Not an exact inverse of StorableComment: a comma that was a semicolon stays a comma, and a TAB
// the user typed comes back as a line break.
std::string ShownComment(std::string_view stored) {
    std::string s(stored);
    std::replace(s.begin(), s.end(), '\t', '\n');
    return s;
}

FieldRule Tern3RuleOf(int field) {
    // Both settings also have rows in kTern3Controls, but the general integer rule below would let
    // them start at 0, so they are answered first.
    if (field == kPeriodControl) return FieldRule{FieldKind::Integer, 1, 99999};
    if (field == kCyclesControl) return FieldRule{FieldKind::Integer, 1, 99};
    for (const Tern3FieldControl& c : kTern3Controls) {
        if (c.field != field) continue;
        FieldRule rule;
        switch (c.kind) {
            case Tern3FieldKind::Integer: {
                // Builds the largest number of maxLength digits: length 4 takes max to 10000 and
                // gives 0 to 9999, length 1 gives 0 to 9.
                std::int64_t max = 1;
                for (int i = 0; i < c.maxLength; ++i) max *= 10;
                rule = FieldRule{FieldKind::Integer, 0, max - 1};
                break;
            }
            case Tern3FieldKind::Decimal:
                rule.kind = FieldKind::Decimal;
                rule.comma = true;
                break;
            case Tern3FieldKind::Date:
                rule.kind = FieldKind::Date;
                break;
            case Tern3FieldKind::Time:
                rule.kind = FieldKind::Time;
                break;
            case Tern3FieldKind::MonthYear:
                rule.kind = FieldKind::Month;
                break;
            case Tern3FieldKind::Text:
            case Tern3FieldKind::Comments:
                rule.maxLength = c.maxLength;
                break;
        }
        return rule;
    }
    return FieldRule{};  // reserved: carried as it is
}

std::string Tern3FieldCaption(int field) {
    // The launch date and time share a caption: their labels tell them apart.
    if (field == 2 || field == 3) return Tern3FieldLabel(field);
    // The edit's caption wins over the label: field 17 is "HT Nominale (V)" here but
    // "Haute-Tension Nominale" in the label table.
    for (const Tern3FieldControl& c : kTern3Controls) {
        if (c.field == field) return c.caption;
    }
    return Tern3FieldLabel(field);
}

std::string Tern3FieldEntry(int field) {
    if (field == kPeriodControl) return "Period";
    if (field == kCyclesControl) return "Cycles";
    return std::to_string(field + 1);
}

std::string Tern3FieldName(int field) {
    return Tern3FieldCaption(field) + " (" + Tern3FieldEntry(field) + ")";
}

FieldVerdict CheckNominalHt(std::string_view nominal, std::string_view minimum,
                            std::string_view maximum) {
    std::int64_t n = 0, lo = 0, hi = 0;
    if (!TryParseInteger(nominal, n)) return {};  // the field's own rule speaks for it
    // Both limits are parsed before the tests so that the verdict can carry the pair: 900 against
    // 300 and 800 is outside 300 to 800. With only one readable limit, that one is tested alone.
    // If the minimum exceeds the maximum, no value passes.
    const bool hasLo = TryParseInteger(minimum, lo), hasHi = TryParseInteger(maximum, hi);
    if (hasLo && hasHi && (n < lo || n > hi))
        return FieldVerdict{KVO_TR_NOOP("kvo::FieldCheck", "is outside %1 to %2"), lo, hi};
    if (hasHi && n > hi) return FieldVerdict{KVO_TR_NOOP("kvo::FieldCheck", "is above %1"), hi};
    if (hasLo && n < lo) return FieldVerdict{KVO_TR_NOOP("kvo::FieldCheck", "is below %1"), lo};
    return {};
}

}  // namespace kvo
