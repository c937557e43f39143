#pragma once
// Windows-1252 bytes 0x80..0x9F as Unicode; the other bytes are their own code points. The
// five unassigned bytes map to the C1 control of the same value, as Windows does, so that
// every byte survives a round trip.

#include <array>
#include <string>
#include <string_view>

namespace kvo {

inline constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char16_t DecodeCp1252(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
}

// For terminal output of the command-line tool.
inline std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const char16_t u = DecodeCp1252(static_cast<unsigned char>(ch));
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// UTF-8 text as Windows-1252 bytes. Returns false, with `bad` the byte offset in `utf8`, for a
// malformed sequence or a character Windows-1252 has no place for.
inline bool Utf8ToCp1252(std::string_view utf8, std::string& out, std::size_t& bad) {
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t u = 0;
        std::size_t n = 0;
        if (b < 0x80) {
            u = b, n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            u = b & 0x1F, n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            u = b & 0x0F, n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            u = b & 0x07, n = 4;
        } else {
            bad = i;
            return false;
        }
        if (i + n > utf8.size()) {
            bad = i;
            return false;
        }
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) {
                bad = i;
                return false;
            }
            u = (u << 6) | (c & 0x3F);
        }
        int byte = -1;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = static_cast<int>(u);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (kCp1252High[static_cast<std::size_t>(k)] == u) byte = 0x80 + k;
            }
        }
        if (byte < 0) {
            bad = i;
            return false;
        }
        out += static_cast<char>(byte);
        i += n;
    }
    return true;
}

}  // namespace kvo
