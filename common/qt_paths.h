#pragma once
// Paths between the windows' texts and the file system, whole whatever letters they hold:
// through UTF-16 both ways (a QString's own encoding; the path converts to its system's, wide
// names on Windows, UTF-8 on Linux). std::string would be read in the code page by some
// Windows libraries.

#include <QString>
#include <filesystem>

namespace kvo {

std::filesystem::path PathFromQString(const QString& s);
QString QStringFromPath(const std::filesystem::path& p);

}  // namespace kvo
