#pragma once
// The window side of KVO_TR_NOOP (common/translatable.h): a library text (Windows-1252 bytes)
// in the language of the user interface.

#include <QString>
#include <exception>
#include <string>
#include <string_view>

#include "common/message.h"

namespace kvo {

// The translation of `text` in `context`, or the text itself when there is none.
QString Translated(const char* context, std::string_view text);
// The same, back to Windows-1252 bytes, for texts that go on to plain C++ code (exports).
std::string TranslatedCp1252(const char* context, std::string_view text);

// "<name>: <quoted value> <reason>": the message of a value that does not pass a field check
// (params/field_checks.h), its reason (context "kvo::FieldCheck") translated, "%1" and "%2"
// replaced by `low` and `high`. The value comes quoted and cut (QuotedValue), in Windows-1252.
// A library message in the language of the user interface: its source translated in the
// context "kvo::Messages", then its arguments (translated in turn when they are messages).
QString Translated(const Message& message);
// The text of an error for a window: the translated message of a kvo::Error, what() of
// anything else.
QString ErrorText(const std::exception& error);

QString FieldProblemMessage(const QString& name, std::string_view quotedValue, const char* reason,
                            long long low, long long high);

}  // namespace kvo
