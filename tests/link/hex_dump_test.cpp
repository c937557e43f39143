// The USB test panel's byte texts: dumps, "$xx" buffers, request numbers, descriptor text.

#include "link/hex_dump.h"

#include <gtest/gtest.h>

namespace kvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Width 8 splits ten bytes into a line of eight and a line of two, and the short last line gets no
// padding. Exactly eight bytes must not leave an empty second line, and width 0 turns the
// splitting off.
TEST(HexDump, LinesOfAFixedWidth) {
    const Bytes ten = {0x00, 0x01, 0x0A, 0x1E, 0x7F, 0x80, 0xAB, 0xFF, 0x10, 0x20};
    EXPECT_EQ(HexDumpLines(ten, 8), (std::vector<std::string>{"00 01 0A 1E 7F 80 AB FF", "10 20"}));
    EXPECT_EQ(HexDumpLines(std::span(ten).first(8), 8),
              (std::vector<std::string>{"00 01 0A 1E 7F 80 AB FF"}));
    EXPECT_EQ(HexDumpLines(ten, 0).size(), 1u);  // a whole descriptor on one line
    EXPECT_TRUE(HexDumpLines({}, 8).empty());
}

TEST(HexDump, DollarBuffers) {
    struct Case {
        const char* text;
        std::size_t size;
        Bytes bytes;  // empty: refused
    };
    // An accepted row lists all `size` bytes, so an empty list is free to mean refusal. "$1e
    // $FF\t$7" in a buffer of 5 gives 1E FF 07 00 00: lower case, a single digit and mixed blanks
    // are taken.
    const Case cases[] = {
        {"$00 $00 $00", 3, {0, 0, 0}},
        {"$1e  $FF\t$7", 5, {0x1E, 0xFF, 0x07, 0, 0}},  // missing bytes are 0
        {"", 2, {0, 0}},
        {"$01,$02", 2, {1, 2}},
        {"$01 $02 $03", 2, {}},  // beyond the buffer size
        {"00 $01", 2, {}},       // no "$"
        {"$", 2, {}},
        {"$100", 2, {}},
        {"$G1", 2, {}},
        {"$-1", 2, {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto parsed = ParseDollarBytes(c.text, c.size, &error);
        if (c.bytes.empty()) {
            EXPECT_FALSE(parsed) << c.text;
            EXPECT_FALSE(error.empty()) << c.text;
        } else {
            ASSERT_TRUE(parsed) << c.text << ": " << error;
            EXPECT_EQ(*parsed, c.bytes) << c.text;
        }
    }
}

// The second argument is the highest value accepted: 65535 passes with 65535, 256 fails with 255.
// "0x" and "$" mean hexadecimal, so "0x20" and plain "32" give the same number.
TEST(HexDump, RequestNumbers) {
    EXPECT_EQ(ParseRequestNumber("0x20", 255), 0x20u);
    EXPECT_EQ(ParseRequestNumber(" 0X1e ", 255), 0x1Eu);
    EXPECT_EQ(ParseRequestNumber("$30", 255), 0x30u);
    EXPECT_EQ(ParseRequestNumber("32", 255), 32u);
    EXPECT_EQ(ParseRequestNumber("65535", 65535), 65535u);
    EXPECT_FALSE(ParseRequestNumber("256", 255));
    EXPECT_FALSE(ParseRequestNumber("0x", 255));
    EXPECT_FALSE(ParseRequestNumber("-1", 255));
    EXPECT_FALSE(ParseRequestNumber("12a", 255));
    EXPECT_FALSE(ParseRequestNumber("", 255));
}

TEST(HexDump, StringDescriptorTextStopsAtItsLength) {
    // "Ab" then bytes beyond the length the descriptor gives.
    const Bytes d = {6, 3, 'A', 0, 'b', 0, 'x', 0};
    // The first byte counts the two header bytes too: (6 - 2) / 2 = 2 characters, so 'x' stays
    // out.
    EXPECT_EQ(StringDescriptorText(d), "Ab");
    EXPECT_EQ(StringDescriptorText(Bytes{40, 3, 'Q', 0}), "Q");  // shorter than it claims
    EXPECT_EQ(StringDescriptorText(Bytes{}), "");
}

}  // namespace
}  // namespace kvo
