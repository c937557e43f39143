#pragma once
// What `tern3` keeps between runs and within one: section "Config" of "tern3.ini" (the
// language and the default folder), the state of the data read and the main window's caption.
// The fields of the parameter block and their checks are params/tern3_fields.h.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "params/tern3_fields.h"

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

}  // namespace kvo
