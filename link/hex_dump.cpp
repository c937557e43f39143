/*
 * Converts between raw bytes and the text a user reads or types. The parsers report bad input
 * through an empty optional and share one strict digit parser, so trailing characters or overflow
 * are not silently accepted.
 */
#include "link/hex_dump.h"

#include <algorithm>
#include <charconv>

namespace kvo {

namespace {

// The comma counts as a blank, so "$00,$1E" splits like "$00 $1E".
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

std::optional<std::uint32_t> ParseDigits(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t v = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    // from_chars stops at the first character that is no digit, so the end is checked too: "12z"
    // is refused. A value above 32 bits sets ec.
    if (r.ec != std::errc{} || r.ptr != digits.data() + digits.size()) return std::nullopt;
    return v;
}

}  // namespace

std::vector<std::string> HexDumpLines(std::span<const std::uint8_t> bytes, std::size_t perLine) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<std::string> lines;
    // With perLine 0 the step is the whole size; empty input never enters the loop, so a step of 0
    // cannot make it endless.
    const std::size_t step = perLine == 0 ? bytes.size() : perLine;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        std::string line;
        const std::size_t end = std::min(bytes.size(), at + step);
        for (std::size_t i = at; i < end; ++i) {
            if (i > at) line += ' ';
            line += kDigits[bytes[i] >> 4];
            line += kDigits[bytes[i] & 0x0F];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<std::vector<std::uint8_t>> ParseDollarBytes(std::string_view text, std::size_t size,
                                                          std::string* error) {
    std::vector<std::uint8_t> bytes(size, 0);
    std::size_t count = 0;
    std::size_t i = 0;
    auto fail = [&](std::string message) -> std::optional<std::vector<std::uint8_t>> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        const std::string_view token = text.substr(i, end - i);
        i = end;
        // Two or three characters mean one or two digits, so the value is at most 0xFF and the
        // cast below loses nothing.
        const bool shaped = token.size() >= 2 && token.size() <= 3 && token[0] == '$';
        const auto value = shaped ? ParseDigits(token.substr(1), 16) : std::nullopt;
        if (!value) {
            return fail("'" + std::string(token) +
                        "' is not a byte written as $ and two "
                        "hexadecimal digits");
        }
        // Checked after the token's form, so a malformed token past the end is reported as
        // malformed.
        if (count == size) {
            return fail("More bytes than the buffer size (" + std::to_string(size) + ")");
        }
        bytes[count++] = static_cast<std::uint8_t>(*value);
    }
    if (error) error->clear();
    return bytes;
}

std::optional<std::uint32_t> ParseRequestNumber(std::string_view text, std::uint32_t max) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    std::optional<std::uint32_t> v;
    // A bare "0x" falls through to the decimal branch and is refused there because of the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        v = ParseDigits(text.substr(2), 16);
    } else if (!text.empty() && text[0] == '$') {
        v = ParseDigits(text.substr(1), 16);
    } else {
        v = ParseDigits(text, 10);
    }
    if (!v || *v > max) return std::nullopt;
    return v;
}

std::string StringDescriptorText(std::span<const std::uint8_t> descriptor) {
    // Stops at the stated length or the bytes present, whichever is less: 06 03 41 00 42 00 gives
    // "AB", and anything after these six bytes is ignored.
    const std::size_t end =
        std::min<std::size_t>(descriptor.size(), descriptor.empty() ? 0 : descriptor[0]);
    std::string text;
    for (std::size_t i = 2; i < end; i += 2) {
        text += static_cast<char>(descriptor[i]);
    }
    return text;
}

}  // namespace kvo
