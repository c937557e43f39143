#pragma once
// What `tern3` keeps between runs and within one: section "Config" of "tern3.ini" (the
// language and the default folder), the state of the data read, the main window's caption and
// the fields of the parameter block that the parameters window shows.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/translatable.h"
#include "link/tern3/usb_commands.h"

namespace kvo {

inline constexpr std::string_view kTern3IniName = "tern3.ini";
inline constexpr std::string_view kTern3Version = "1.1.0";

struct ViewerSettings {
    bool english = true;              // "Langue": "English" (the default) or "Francais"
    std::filesystem::path directory;  // "Directory": the save dialog's first folder
    // Reads section "Config" of `ini`; a missing file or entry gives the defaults (the default
    // folder: `fallbackDirectory`, as no drive letter means anything here).
    static ViewerSettings Load(const std::filesystem::path& ini,
                               const std::filesystem::path& fallbackDirectory);
    // Each writes its one entry, keeping every other line of the file. Throw IoError.
    static void SaveLanguage(const std::filesystem::path& ini, bool english);
    static void SaveDirectory(const std::filesystem::path& ini,
                              const std::filesystem::path& directory);
};

// 0: no data shown, 1: read and not saved yet, 2: saved under a name of the user's.
enum class DataState { None = 0, Read = 1, Saved = 2 };

// "TernView - Version 1.1.0", and " - " + the file name after a save.
std::string ViewerCaption(std::string_view savedName = {});

// ---- The parameter block as the parameters window shows it -------------------------------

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

// The period and the cycles of their edits. Throws ConversionError ("'x' n'est pas une valeur
// entière valide" in the window's words: the caller translates) for a text that is no whole
// number, or out of range (period 1 to 99999 s, cycles 1 to 99).
std::uint32_t ParsePeriod(std::string_view text);
int ParseCycles(std::string_view text);

}  // namespace kvo
