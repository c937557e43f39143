/*
 * Reads the start-up settings from the ini file, writes them back in separate groups, and derives
 * the start folder and the window's place from them. Each save loads the file, changes its own
 * keys and writes the file again, so the other settings are kept. The recent-file functions work
 * on plain lists, and SaveRecentFiles stores the result.
 */
#include "shell/startup.h"

#include "common/ini_file.h"

namespace kvo {

ShellSettings ShellSettings::Load(const std::filesystem::path& iniPath) {
    const IniDocument ini = IniDocument::Load(iniPath);
    ShellSettings s;
    // The value already in the structure serves as the default, so a missing key leaves it
    // unchanged.
    s.language = ini.ReadString("LANGUAGE", "Langue", s.language);
    s.defaultDirectory = ini.ReadString("DIRECTORY", "Default", s.defaultDirectory);
    s.width = static_cast<int>(ini.ReadInteger("SETTINGS", "Width", s.width));
    // SaveGeometry writes the same spelling of this key; the two must stay alike or the height is
    // lost.
    s.height = static_cast<int>(ini.ReadInteger("SETTINGS", "Heigth", s.height));
    s.x = static_cast<int>(ini.ReadInteger("SETTINGS", "X", s.x));
    s.y = static_cast<int>(ini.ReadInteger("SETTINGS", "Y", s.y));
    for (int i = 1; i <= kRecentFiles; ++i) {
        const std::string file = ini.ReadString("RECENT", "File" + std::to_string(i), "");
        // Empty entries are skipped, and a path stored twice is kept once, at its later place: a,
        // b, a gives b, a.
        if (!file.empty())
            s.recentFiles = WithoutRecentFile(s.recentFiles, file), s.recentFiles.push_back(file);
    }
    return s;
}

void SaveGeometry(const std::filesystem::path& iniPath, int x, int y, int width, int height) {
    IniDocument ini = IniDocument::LoadForUpdate(iniPath);
    ini.WriteInteger("SETTINGS", "Width", width);
    ini.WriteInteger("SETTINGS", "Heigth", height);
    ini.WriteInteger("SETTINGS", "X", x);
    ini.WriteInteger("SETTINGS", "Y", y);
    ini.Save(iniPath);
}

void SaveLanguage(const std::filesystem::path& iniPath, const std::string& language) {
    IniDocument ini = IniDocument::LoadForUpdate(iniPath);
    ini.WriteString("LANGUAGE", "Langue", language);
    ini.Save(iniPath);
}

void SaveDefaultDirectory(const std::filesystem::path& iniPath, const std::string& folder) {
    IniDocument ini = IniDocument::LoadForUpdate(iniPath);
    ini.WriteString("DIRECTORY", "Default", folder);
    ini.Save(iniPath);
}

std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& file) {
    // Removed before it is inserted, so a known file only moves up: a, b, c, d, e with d gives d,
    // a, b, c, e. A new f makes six entries, and e is dropped.
    list = WithoutRecentFile(std::move(list), file);
    list.insert(list.begin(), file);
    if (list.size() > static_cast<std::size_t>(kRecentFiles)) list.resize(kRecentFiles);
    return list;
}

std::vector<std::string> WithoutRecentFile(std::vector<std::string> list, const std::string& file) {
    std::erase(list, file);
    return list;
}

void SaveRecentFiles(const std::filesystem::path& iniPath, const std::vector<std::string>& list) {
    IniDocument ini = IniDocument::LoadForUpdate(iniPath);
    for (int i = 1; i <= kRecentFiles; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - 1);
        // All the places are written, so a list that has become shorter leaves no old names
        // behind.
        ini.WriteString("RECENT", "File" + std::to_string(i), at < list.size() ? list[at] : "");
    }
    ini.Save(iniPath);
}

std::filesystem::path DefaultFolder(const std::string& stored,
                                    const std::filesystem::path& workingDirectory) {
    std::error_code ec;
    const std::filesystem::path p(stored);
    // The error code makes an unreadable path count as no folder instead of throwing. A relative
    // path is refused, since its meaning would depend on the current directory.
    if (!stored.empty() && p.is_absolute() && std::filesystem::is_directory(p, ec)) return p;
    return workingDirectory;
}

bool ScreenLargeEnough(int screenWidth, int screenHeight) {
    return screenWidth >= kMinScreenWidth && screenHeight >= kMinScreenHeight;
}

WindowPlacement PlaceMainWindow(const ShellSettings& s, int screenWidth, int screenHeight) {
    WindowPlacement p{s.x, s.y, s.width, s.height};
    // Each direction is centred on its own: a width of 800 on a screen of 1920 gives X = 560,
    // whatever Y holds.
    if (s.x == 0) p.x = (screenWidth - s.width) / 2;
    if (s.y == 0) p.y = (screenHeight - s.height) / 2;
    return p;
}

}  // namespace kvo
