/*
 * Converts between Windows-1252 bytes and QString one character at a time, using the shared table
 * for 0x80 to 0x9F. Decoding accepts every byte; encoding puts "?" where no byte exists.
 */
#include "common/cp1252.h"

#include "common/cp1252_table.h"

namespace kvo {

namespace {

char Encode(char16_t u) {
    // These ranges have equal codes on both sides; 0xE9 stays 0xE9.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        // The position gives the byte: the euro sign is entry 0, so 0x80.
        if (kCp1252High[i] == u) return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

QString FromCp1252(std::string_view bytes) {
    // Left unfilled because the loop writes every position: one byte gives one QChar.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        d[i] = QChar(DecodeCp1252(static_cast<unsigned char>(bytes[i])));
    }
    return out;
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate without its partner falls through to Encode, which also gives "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;  // one character outside the BMP: one "?"
            out += '?';
            continue;
        }
        out += Encode(c.unicode());
    }
    return out;
}

}  // namespace kvo
