#include "viewer/viewer_settings.h"

#include <algorithm>

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"

namespace kvo {

namespace {
constexpr std::string_view kConfig = "Config";
}

ViewerSettings ViewerSettings::Load(const std::filesystem::path& ini,
                                    const std::filesystem::path& fallbackDirectory) {
    const IniDocument doc = IniDocument::Load(ini);
    ViewerSettings s;
    s.english = doc.ReadString(kConfig, "Langue", "English") == "English";
    const std::string dir = doc.ReadString(kConfig, "Directory", "");
    std::error_code ec;
    s.directory = !dir.empty() && std::filesystem::is_directory(dir, ec)
                      ? std::filesystem::path(dir)
                      : fallbackDirectory;
    return s;
}

void ViewerSettings::SaveLanguage(const std::filesystem::path& ini, bool english) {
    IniDocument doc = IniDocument::LoadForUpdate(ini);
    doc.WriteString(kConfig, "Langue", english ? "English" : "Francais");
    doc.Save(ini);
}

void ViewerSettings::SaveDirectory(const std::filesystem::path& ini,
                                   const std::filesystem::path& directory) {
    IniDocument doc = IniDocument::LoadForUpdate(ini);
    doc.WriteString(kConfig, "Directory", directory.string());
    doc.Save(ini);
}

std::string ViewerCaption(std::string_view savedName) {
    std::string caption = "TernView - Version " + std::string(kTern3Version);
    if (!savedName.empty()) caption += " - " + std::string(savedName);
    return caption;
}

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

std::string ShownComment(std::string_view stored) {
    std::string s(stored);
    std::replace(s.begin(), s.end(), '\t', '\n');
    return s;
}

namespace {

std::int64_t WholeNumber(std::string_view text, std::int64_t lo, std::int64_t hi,
                         const char* what) {
    std::int64_t n = 0;
    if (!TryParseInteger(text, n))
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
    if (n < lo || n > hi)
        throw ConversionError(std::string(what) + " " + std::to_string(n) + " is outside " +
                              std::to_string(lo) + " to " + std::to_string(hi));
    return n;
}

}  // namespace

std::uint32_t ParsePeriod(std::string_view text) {
    return static_cast<std::uint32_t>(WholeNumber(text, 1, 99999, "The counting time"));
}

int ParseCycles(std::string_view text) {
    return static_cast<int>(WholeNumber(text, 1, 99, "The number of cycles"));
}

}  // namespace kvo
