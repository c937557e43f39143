/*
 * Chooses the working folder from the setting or the current directory, without checking that the
 * folder exists.
 */
#include "common/working_directory.h"

namespace kvo {

std::filesystem::path ResolveWorkingDirectory(const std::optional<std::string>& pathValue,
                                              const std::filesystem::path& currentDirectory) {
    if (!pathValue || pathValue->empty()) return currentDirectory;
    return std::filesystem::path(*pathValue);
}

}  // namespace kvo
