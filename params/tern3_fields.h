#pragma once
// The TERN3's parameter block as the parameters window shows it and the tools check it: the
// edits of its fields (tab, group, caption, kind, length, who may change them), the labels of
// the 64 fields, the rule of each field and the window's conversions. Plain C++ shared by the
// `tern3` windows and `tern3-cli`.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/translatable.h"
#include "params/field_checks.h"

namespace kvo {

enum class Tern3Tab { General, Configuration, Battery, HighVoltage, Measures, Comments };
enum class Tern3FieldKind { Integer, Text, Time, Date, MonthYear, Decimal, Comments };

// The two counting settings the probe keeps beside its header, shown among the fields.
inline constexpr int kPeriodControl = 64;
inline constexpr int kCyclesControl = 65;

// One edit of the parameters window (UTF-8 texts, French: the built-in language), in the
// order the window shows them.
struct Tern3FieldControl {
    int field;  // 0..63, kPeriodControl or kCyclesControl
    Tern3Tab tab;
    const char* group;  // empty: straight on the tab
    const char* caption;
    Tern3FieldKind kind;
    int maxLength;
    bool editable;  // without the maintenance password
};

inline constexpr std::array<Tern3FieldControl, 25> kTern3Controls = {{
    {0, Tern3Tab::General, KVO_TR_NOOP("kvo::Tern3Fields", " Sonde "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Type de sonde"), Tern3FieldKind::Integer, 6, false},
    {1, Tern3Tab::General, KVO_TR_NOOP("kvo::Tern3Fields", " Sonde "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Numéro de sonde"), Tern3FieldKind::Text, 6, false},
    {3, Tern3Tab::General, KVO_TR_NOOP("kvo::Tern3Fields", " Historique "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Lancement :"), Tern3FieldKind::Date, 8, false},
    {2, Tern3Tab::General, KVO_TR_NOOP("kvo::Tern3Fields", " Historique "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Lancement :"), Tern3FieldKind::Time, 5, false},
    {4, Tern3Tab::General, KVO_TR_NOOP("kvo::Tern3Fields", " Maintenance "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Dernière Maintenance"), Tern3FieldKind::MonthYear, 7, false},
    {6, Tern3Tab::General, KVO_TR_NOOP("kvo::Tern3Fields", " Maintenance "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Intervalle (ans)"), Tern3FieldKind::Integer, 1, false},
    {5, Tern3Tab::General, KVO_TR_NOOP("kvo::Tern3Fields", " Maintenance "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Prochaine Maintenance"), Tern3FieldKind::MonthYear, 7, false},
    {7, Tern3Tab::Configuration, "", KVO_TR_NOOP("kvo::Tern3Fields", "Valeur Décimale"),
     Tern3FieldKind::Integer, 5, false},
    {8, Tern3Tab::Battery, KVO_TR_NOOP("kvo::Tern3Fields", " Surveillance "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Tension de batterie basse (V)"), Tern3FieldKind::Decimal, 5,
     false},
    {9, Tern3Tab::Battery, KVO_TR_NOOP("kvo::Tern3Fields", " Surveillance "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Tension de batterie minimum (V)"), Tern3FieldKind::Decimal, 5,
     false},
    {10, Tern3Tab::Battery, KVO_TR_NOOP("kvo::Tern3Fields", " Surveillance "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Temps d'attente avant arrêt (s)"), Tern3FieldKind::Integer, 4,
     false},
    {11, Tern3Tab::Battery, KVO_TR_NOOP("kvo::Tern3Fields", " Veille "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Temps d'attente avant mise en veille (s)"),
     Tern3FieldKind::Integer, 4, false},
    {12, Tern3Tab::Battery, KVO_TR_NOOP("kvo::Tern3Fields", " Veille "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Durée d'affichage des résultats (s)"),
     Tern3FieldKind::Integer, 4, false},
    {14, Tern3Tab::Battery, KVO_TR_NOOP("kvo::Tern3Fields", " Calculs "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Coefficient"), Tern3FieldKind::Decimal, 6, false},
    {17, Tern3Tab::HighVoltage, KVO_TR_NOOP("kvo::Tern3Fields", "  Réglages  "),
     KVO_TR_NOOP("kvo::Tern3Fields", "HT Nominale (V)"), Tern3FieldKind::Integer, 4, true},
    {21, Tern3Tab::HighVoltage, KVO_TR_NOOP("kvo::Tern3Fields", "  Réglages  "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Temps de stabilisation (s)"), Tern3FieldKind::Integer, 2,
     true},
    {18, Tern3Tab::HighVoltage, KVO_TR_NOOP("kvo::Tern3Fields", " Conversion "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Coefficient de conversion"), Tern3FieldKind::Decimal, 5,
     false},
    {19, Tern3Tab::HighVoltage, KVO_TR_NOOP("kvo::Tern3Fields", " Contrôle "),
     KVO_TR_NOOP("kvo::Tern3Fields", "HT Minimum (V)"), Tern3FieldKind::Integer, 4, false},
    {20, Tern3Tab::HighVoltage, KVO_TR_NOOP("kvo::Tern3Fields", " Contrôle "),
     KVO_TR_NOOP("kvo::Tern3Fields", "HT Maximum (V)"), Tern3FieldKind::Integer, 4, false},
    {22, Tern3Tab::Measures, KVO_TR_NOOP("kvo::Tern3Fields", " Test "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Fréquence de la led (Hz)"), Tern3FieldKind::Integer, 2,
     false},
    {kPeriodControl, Tern3Tab::Measures, KVO_TR_NOOP("kvo::Tern3Fields", " Comptage "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Durée de comptage (s)"), Tern3FieldKind::Integer, 5, true},
    {kCyclesControl, Tern3Tab::Measures, KVO_TR_NOOP("kvo::Tern3Fields", " Comptage "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Nombre de cycles"), Tern3FieldKind::Integer, 2, true},
    {23, Tern3Tab::Measures, KVO_TR_NOOP("kvo::Tern3Fields", " Mémoire "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Nombre max de mesures"), Tern3FieldKind::Integer, 6, false},
    {24, Tern3Tab::Measures, KVO_TR_NOOP("kvo::Tern3Fields", " Mémoire "),
     KVO_TR_NOOP("kvo::Tern3Fields", "Nombre de mesures affichables"), Tern3FieldKind::Integer, 6,
     false},
    {31, Tern3Tab::Comments, "", KVO_TR_NOOP("kvo::Tern3Fields", "Commentaires"),
     Tern3FieldKind::Comments, 240, true},
}};

// The label the program has for field `index` (UTF-8, French, marked for translation in
// "kvo::Tern3Fields"): "Type de sonde" ... "Commentaires", "Réservé" or "Reserved".
std::string Tern3FieldLabel(int index);

// The nominal HT as "HT Nominale (V)" leaves it: above the maximum it takes the maximum's
// text, then below the minimum the minimum's. Texts that are no whole number change nothing.
std::string ClampNominalHt(std::string_view nominal, std::string_view minimum,
                           std::string_view maximum);

// A comment as the probe and the ini file can keep it: line breaks become TABs (the way the
// QPX204's comments keep them) and ";" (which ends a field on the link) becomes ",".
std::string StorableComment(std::string_view typed);
// And back for the edit: TABs become line breaks.
std::string ShownComment(std::string_view stored);

// The rule of field `field` (0..63, kPeriodControl, kCyclesControl): the kind and length of its
// edit, the window's ranges (period 1 to 99999 s, cycles 1 to 99, the maintenance interval one
// digit), decimals with "." or ",". Fields without an edit are free text.
FieldRule Tern3RuleOf(int field);
// The name of field `field` in messages: its edit's caption (French, the built-in language,
// marked in "kvo::Tern3Fields"; the launch date and time by their labels) and its entry in the
// parameter files: "Durée de comptage (s) (Period)", "HT Nominale (V) (18)".
std::string Tern3FieldCaption(int field);
std::string Tern3FieldEntry(int field);
std::string Tern3FieldName(int field);
// The nominal HT must lie between the HT minimum and maximum where those are whole numbers:
// the check of the tools, where the window clamps (ClampNominalHt).
FieldVerdict CheckNominalHt(std::string_view nominal, std::string_view minimum,
                            std::string_view maximum);

}  // namespace kvo
