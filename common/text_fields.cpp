/*
 * Makes a line printable for messages, cutting it to 80 bytes before escaping.
 */
#include "common/text_fields.h"

namespace kvo {

std::string QuotedLine(std::string_view line) {
    constexpr std::size_t kShown = 80;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : line.substr(0, kShown)) {
        // Unsigned, or UTF-8 bytes from 0x80 up could be negative and pass for control bytes.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    if (line.size() > kShown) out += "...";
    return out;
}

}  // namespace kvo
