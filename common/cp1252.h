#pragma once
// The window boundary: file and probe texts are Windows-1252 bytes; widgets show QString.

#include <QString>
#include <string>
#include <string_view>

namespace kvo {

QString FromCp1252(std::string_view bytes);
// Characters that Windows-1252 cannot hold become "?".
std::string ToCp1252(const QString& text);

}  // namespace kvo
