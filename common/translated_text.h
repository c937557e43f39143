#pragma once
// The window side of KVO_TR_NOOP (common/translatable.h): a library text (Windows-1252 bytes)
// in the language of the user interface.

#include <QString>
#include <string>
#include <string_view>

namespace kvo {

// The translation of `text` in `context`, or the text itself when there is none.
QString Translated(const char* context, std::string_view text);
// The same, back to Windows-1252 bytes, for texts that go on to plain C++ code (exports).
std::string TranslatedCp1252(const char* context, std::string_view text);

}  // namespace kvo
