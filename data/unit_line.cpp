#include "data/unit_line.h"

#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/number_format.h"
#include "data/line_reader.h"

namespace kvo {

std::optional<DateTime> MasterLineTime(const std::int64_t (&v)[16]) {
    for (int i = 2; i <= 7; ++i) {
        if (v[i] < 0 || v[i] > 9999) return std::nullopt;
    }
    DateTime dt{static_cast<int>(v[4]) + 2000, static_cast<int>(v[3]), static_cast<int>(v[2]),
                static_cast<int>(v[5]),        static_cast<int>(v[6]), static_cast<int>(v[7])};
    if (!IsValid(dt)) return std::nullopt;
    return dt;
}

namespace {

// A field that is not 1 to 8 plain digits: the general integer rules, within 32 bits.
bool ParseOtherField(std::string_view field, std::int64_t& value) {
    std::int64_t parsed = 0;
    if (!TryParseInteger(field, parsed) || parsed < std::numeric_limits<std::int32_t>::min() ||
        parsed > std::numeric_limits<std::int32_t>::max()) {
        value = 0;
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

bool ParseUnitLinePlain(std::string_view line, std::int64_t (&values)[16]) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end && *p != '\t') ++p;  // the unit number
    bool ok = true;
    for (int i = 0; i < 16; ++i) {
        if (p < end) ++p;  // the TAB before this field
        const char* const start = p;
        std::int64_t v = 0;
        bool digits = true;
        while (p < end && *p != '\t') {
            const unsigned d = static_cast<unsigned>(*p - '0');
            if (d > 9) digits = false;
            if (p - start < 8) v = v * 10 + d;  // longer fields take the general path below
            ++p;
        }
        const std::size_t len = static_cast<std::size_t>(p - start);
        if (digits && len >= 1 && len <= 8) {
            values[i] = v;
            continue;
        }
        ok = ParseOtherField(std::string_view(start, len), values[i]) && ok;
    }
    return ok;
}

namespace {

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define KVO_FAST_UNIT_LINES 1

// Set bits, without relying on a population-count instruction (the usual pairwise sums:
// bits into 2-bit counts, then 4-bit, then bytes, added up by one multiplication).
inline int BitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// For 64 bytes at p: bit i of `tabs` set when p[i] is a TAB, of `digits` when it is 0-9.
inline void ClassifyBytes(const char* p, std::uint64_t& tabs, std::uint64_t& digits) {
    const __m128i tab = _mm_set1_epi8('\t');
    // '0'..'9' become -128..-119, the ten smallest signed bytes.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 10));
    tabs = digits = 0;
    for (int k = 0; k < 64; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        tabs |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab))))
                << k;
        digits |= static_cast<std::uint64_t>(static_cast<unsigned>(
                      _mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(v, shift), limit))))
                  << k;
    }
}

// The value of the n (1..8) decimal digits at p, 8 bytes readable; meaningless for other n.
// (ParseUnitLinePlain is the same conversion a digit at a time; the tests compare the two.)
inline std::int64_t DigitsValue(const char* p, unsigned n) {
    std::uint64_t raw;
    std::memcpy(&raw, p, 8);
    // Eight digit values (bytes 0..9), shifted so that the n digits fill the top bytes and
    // zeros stand in front: a number of 8 digits whatever n is.
    std::uint64_t x = (raw - 0x3030303030303030ull) << ((64 - 8 * n) & 63);
    // Each byte pair (a, b) becomes 10a + b in the low byte of the pair: four 2-digit values.
    x = x * 10 + (x >> 8);
    // Pairs 0 and 2 times 100 and 1000000, pairs 1 and 3 times 1 and 10000, summed by the
    // multiplications into the top 32 bits: the 8-digit value.
    x = (((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(x));
}

// The same for n = 1..4 digits, 4 bytes readable.
inline std::int64_t ShortDigitsValue(const char* p, unsigned n) {
    std::uint32_t raw;
    std::memcpy(&raw, p, 4);
    // Four digit values, zeros in front of the n digits (as above).
    std::uint32_t x = (raw - 0x30303030u) << ((32 - 8 * n) & 31);
    x = x * 10 + (x >> 8);  // two 2-digit values, in bytes 0 and 2
    // 100 times the first plus the second, summed by the multiplication into bits 16..31.
    return static_cast<std::int64_t>((((x & 0x00FF00FFu) * (1u + (100u << 16))) >> 16) & 0xFFFFu);
}
#endif

}  // namespace

bool ParseUnitLinePadded(std::string_view line, std::int64_t (&values)[16]) {
#ifdef KVO_FAST_UNIT_LINES
    // The usual line: shorter than 64 bytes, 16 fields of 1 to 8 digits. Anything else takes
    // the general path.
    const std::size_t len = line.size();
    if (len < 64) {
        const char* const p = line.data();
        std::uint64_t tabs, digits;
        ClassifyBytes(p, tabs, digits);
        const std::uint64_t inside = (std::uint64_t{1} << len) - 1;
        // Field ends: the TABs and the line end.
        std::uint64_t ends = (tabs & inside) | (std::uint64_t{1} << len);
        if (BitCount(ends) >= 17) {
            unsigned start =
                static_cast<unsigned>(__builtin_ctzll(ends)) + 1;  // after the unit number
            const unsigned first = start;
            ends &= ends - 1;
            bool odd = false;
            unsigned end = start;
            // Runs of five digits or more are rare: bytes of raw data have three at most.
            if ((digits & (digits >> 1) & (digits >> 2) & (digits >> 3) & (digits >> 4)) == 0) {
                for (int i = 0; i < 16; ++i) {
                    end = static_cast<unsigned>(__builtin_ctzll(ends));
                    ends &= ends - 1;
                    const unsigned n = end - start;
                    odd |= n == 0;
                    values[i] = ShortDigitsValue(p + start, n);
                    start = end + 1;
                }
            } else {
                for (int i = 0; i < 16; ++i) {
                    end = static_cast<unsigned>(__builtin_ctzll(ends));
                    ends &= ends - 1;
                    const unsigned n = end - start;
                    odd |= n - 1u > 7u;  // empty, or too long for one word
                    values[i] = DigitsValue(p + start, n);
                    start = end + 1;
                }
            }
            // Between the first field and the end of the sixteenth: only digits and TABs.
            const std::uint64_t span =
                ((std::uint64_t{1} << end) - 1) & ~((std::uint64_t{1} << first) - 1);
            if (!odd && ((digits | tabs) & span) == span) return true;
        }
    }
#endif
    return ParseUnitLinePlain(line, values);
}

bool ParseUnitLine(std::string_view line, std::int64_t (&values)[16]) {
#ifdef KVO_FAST_UNIT_LINES
    // Room for the word-at-a-time reads after the line.
    constexpr std::size_t kCopy = 63;
    if (line.size() <= kCopy) {
        char buf[kCopy + LineReader::kPadding];
        std::memcpy(buf, line.data(), line.size());
        return ParseUnitLinePadded(std::string_view(buf, line.size()), values);
    }
#endif
    return ParseUnitLinePlain(line, values);
}

MasterFields DecodeMasterLine(const std::int64_t (&v)[16]) {
    return {v[0] * 256 + v[1], v[8], v[9] * 256 + v[10], v[11], v[12] * 256 + v[13]};
}

SensorFields DecodeSensorLine(const std::int64_t (&v)[16]) {
    return {v[0] * 65536 + v[1] * 256 + v[2],
            v[3] * 256 + v[4],
            v[5] * 256 + v[6],
            v[7] * 256 + v[8],
            v[9],
            v[10] * 256 + v[11],
            v[12]};
}

}  // namespace kvo
