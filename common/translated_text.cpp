#include "common/translated_text.h"

#include <QCoreApplication>

#include "common/cp1252.h"

namespace kvo {

QString Translated(const char* context, std::string_view text) {
    if (text.empty()) return {};
    // The catalogue holds the sources as UTF-8.
    const QByteArray source = FromCp1252(text).toUtf8();
    return QCoreApplication::translate(context, source.constData());
}

std::string TranslatedCp1252(const char* context, std::string_view text) {
    return ToCp1252(Translated(context, text));
}

}  // namespace kvo
