/*
 * Converts between window texts and file system paths, with UTF-16 strings in between.
 */
#include "common/qt_paths.h"

namespace kvo {

std::filesystem::path PathFromQString(const QString& s) {
    return std::filesystem::path(s.toStdU16String());
}

QString QStringFromPath(const std::filesystem::path& p) {
    return QString::fromStdU16String(p.u16string());
}

}  // namespace kvo
