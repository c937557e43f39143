#pragma once
// The texts the TERN3's flows and link give `tern3` (Windows-1252, French: the program's
// built-in language), in the language of the user interface. They are listed once in
// tern3_texts.cpp, where lupdate finds them for the English catalogue (context
// "kvo::Tern3Flows").

#include <QString>
#include <string_view>

namespace kvo {

QString Tern3Text(std::string_view text);

// Every text that Tern3Text can be given (UTF-8): tests check that the flows give no other.
const char* const* Tern3FlowTexts(int& count);

}  // namespace kvo
