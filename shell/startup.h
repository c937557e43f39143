#pragma once
// The start-up settings of the supervisor: language, default folder and window geometry from
// "kvo.ini", the screen check and the window placement.

#include <filesystem>
#include <string>
#include <vector>

namespace kvo {

inline constexpr int kMinScreenWidth = 799;
inline constexpr int kMinScreenHeight = 599;
inline constexpr std::string_view kProgramCaption = "KVO Supervisor Version 1.2.6";

struct ShellSettings {
    std::string language = "English";       // LANGUAGE/Langue
    std::string defaultDirectory = "C:\\";  // DIRECTORY/Default
    int width = 800;                        // SETTINGS/Width
    int height = 580;                       // SETTINGS/Heigth (sic)
    int x = 0;                              // SETTINGS/X, 0 = centred
    int y = 0;                              // SETTINGS/Y, 0 = centred
    std::vector<std::string> recentFiles;   // RECENT/File1..File5, the latest first

    static ShellSettings Load(const std::filesystem::path& iniPath);
    // English only for exactly "English"; any other text selects French.
    bool English() const { return language == "English"; }
};

// Writes SETTINGS/Width, Heigth, X, Y.
void SaveGeometry(const std::filesystem::path& iniPath, int x, int y, int width, int height);
void SaveLanguage(const std::filesystem::path& iniPath, const std::string& language);
void SaveDefaultDirectory(const std::filesystem::path& iniPath, const std::string& folder);

inline constexpr int kRecentFiles = 5;
// `list` with `file` first, once, at most kRecentFiles long.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& file);
// `list` without `file`.
std::vector<std::string> WithoutRecentFile(std::vector<std::string> list, const std::string& file);
// Writes RECENT/File1..File5 (the entries beyond the list removed).
void SaveRecentFiles(const std::filesystem::path& iniPath, const std::vector<std::string>& list);

// The folder the Open and Save dialogs start in: the stored default directory when it is a
// folder here, else the working folder (a fresh installation stores "C:").
std::filesystem::path DefaultFolder(const std::string& stored,
                                    const std::filesystem::path& workingDirectory);

bool ScreenLargeEnough(int screenWidth, int screenHeight);

struct WindowPlacement {
    int x, y, width, height;
};
// Stored size; a stored X or Y of 0 centres in that direction (rounded toward zero).
WindowPlacement PlaceMainWindow(const ShellSettings& s, int screenWidth, int screenHeight);

}  // namespace kvo
