/*
 * Turns library texts and errors into QStrings in the language of the interface. Each source goes
 * from Windows-1252 to UTF-8 for the catalogue lookup, and a Message is resolved recursively, its
 * arguments before the pattern they fill. ErrorText looks for a kvo::Error first, since only that
 * carries a Message.
 */
#include "common/translated_text.h"

#include <QCoreApplication>

#include "common/cp1252.h"
#include "common/errors.h"

namespace kvo {

QString Translated(const char* context, std::string_view text) {
    if (text.empty()) return {};
    // The catalogue holds the sources as UTF-8.
    const QByteArray source = FromCp1252(text).toUtf8();
    return QCoreApplication::translate(context, source.constData());
}

QString Translated(const Message& message) {
    if (!message.Translatable()) return FromCp1252(message.Text());
    std::vector<QString> args;
    args.reserve(message.Args().size());
    for (const Message& a : message.Args()) args.push_back(Translated(a));
    const QString pattern = Translated(kMessageContext, message.Text());
    if (args.empty()) return pattern;
    return FillPlaceholders(pattern, args, [](QChar c) { return static_cast<int>(c.unicode()); });
}

QString ErrorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) return Translated(own->message());
    return FromCp1252(error.what());
}

std::string TranslatedCp1252(const char* context, std::string_view text) {
    return ToCp1252(Translated(context, text));
}

QString FieldProblemMessage(const QString& name, std::string_view quotedValue, const char* reason,
                            long long low, long long high) {
    QString text = Translated("kvo::FieldCheck", reason ? reason : "");
    // A reason with one limit has only "%1"; passing `high` as well would leave Qt an argument
    // without a marker.
    if (text.contains("%2")) {
        text = text.arg(low).arg(high);
    } else if (text.contains("%1")) {
        text = text.arg(low);
    }
    // One call fills all three places at once, so a "%1" inside the name or value stays as typed.
    return QString("%1: %2 %3").arg(name, FromCp1252(std::string(quotedValue)), text);
}

}  // namespace kvo
