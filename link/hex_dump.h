#pragma once
// Bytes as the USB test panel shows and takes them: hexadecimal dumps, buffers typed as
// "$00 $1E $FF", request numbers typed as "0x20" or "32", and the text of a string descriptor.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

// "1E 4B 00": two upper-case hexadecimal digits per byte, separated by one space, at most
// `perLine` bytes per line (0: everything on one line). No lines for no bytes.
std::vector<std::string> HexDumpLines(std::span<const std::uint8_t> bytes, std::size_t perLine);

// A buffer of `size` bytes from "$00 $1E $FF": tokens separated by blanks, each "$" and one or
// two hexadecimal digits (either case); bytes not typed are 0. Empty text gives `size` zeros.
// Nullopt with `error` set for a token that is not a byte or more tokens than `size`.
std::optional<std::vector<std::uint8_t>> ParseDollarBytes(std::string_view text, std::size_t size,
                                                          std::string* error = nullptr);

// A number typed in a request field: decimal ("32"), or hexadecimal after "0x" or "$"
// ("0x20", "$20"); surrounding blanks ignored. Nullopt when it is not one or exceeds `max`.
std::optional<std::uint32_t> ParseRequestNumber(std::string_view text, std::uint32_t max);

// The text of a string descriptor (length byte, type byte, then UTF-16LE units): one character
// per unit, its low byte, within the descriptor's own length.
std::string StringDescriptorText(std::span<const std::uint8_t> descriptor);

}  // namespace kvo
