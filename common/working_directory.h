#pragma once
// Where the working files and "kvo.ini" live: the machine-wide "Path" setting when it names a
// folder, else the current directory at start.

#include <filesystem>
#include <optional>
#include <string>

namespace kvo {

// `pathValue` is the machine-wide "Path" value (nullopt when the setting is absent). An
// absent or empty value means the current directory.
std::filesystem::path ResolveWorkingDirectory(const std::optional<std::string>& pathValue,
                                              const std::filesystem::path& currentDirectory);

// The settings file of the program in `workingDirectory`.
inline std::filesystem::path SettingsFilePath(const std::filesystem::path& workingDirectory) {
    return workingDirectory / "kvo.ini";
}

}  // namespace kvo
