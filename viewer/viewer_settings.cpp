/*
 * Keeps the language and the save folder in the ini file and builds the window caption. Load reads
 * both entries at once, while each save rereads the file, changes one entry and writes it back, so
 * the two saves don't overwrite each other's value.
 */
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
    // Only the exact text "English" selects English; a missing entry defaults to it, and any other
    // value gives French.
    s.english = doc.ReadString(kConfig, "Langue", "English") == "English";
    const std::string dir = doc.ReadString(kConfig, "Directory", "");
    std::error_code ec;
    // A stored folder may have been removed since. With `ec`, a failed check gives false instead
    // of throwing, so the fallback is used.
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
    // An empty name also drops the separator, so the caption ends at the version.
    if (!savedName.empty()) caption += " - " + std::string(savedName);
    return caption;
}

}  // namespace kvo
