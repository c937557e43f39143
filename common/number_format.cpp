#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/errors.h"

namespace kvo {

namespace {

constexpr int kPrecision = 15;

std::string_view TrimBlanks(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

}  // namespace

namespace {

// Zero, not a number, infinities; nullptr for any other value.
char* WriteSpecial(char* out, double value) {
    auto put = [&out](const char* text) {
        while (*text) *out++ = *text++;
        return out;
    };
    if (value == 0.0) return put("0");  // negative zero too
    if (std::isnan(value)) return put("NAN");
    if (std::isinf(value)) return put(value < 0 ? "-INF" : "INF");
    return nullptr;
}

// `r` (the value times 10^d, whole) with the decimal separator d digits from the right, and
// leading zeros below 1.
char* WriteScaled(char* out, long long r, int d, char decimalSeparator) {
    char* const start = out;
    char* end = std::to_chars(out, out + 20, r).ptr;
    if (d == 0) return end;
    const int len = static_cast<int>(end - start);
    if (len <= d) {
        const int shift = d - len + 2;  // "0" + separator + zeros
        for (int i = len - 1; i >= 0; --i) start[i + shift] = start[i];
        start[0] = '0';
        start[1] = decimalSeparator;
        for (int i = 2; i < shift; ++i) start[i] = '0';
        return start + len + shift;
    }
    for (int i = len - 1; i >= len - d; --i) start[i + 1] = start[i];
    start[len - d] = decimalSeparator;
    return start + len + 1;
}

// The values files mostly hold: a decimal with at most 6 decimals and 15 significant digits
// whose nearest double is `value`. Its 15-digit form is that decimal, because 15 digits always
// round-trip through a double. nullptr for any other value; `mag` is |value|, 1e-5 .. 1e15.
char* WriteShortDecimal(char* out, double value, double mag, char decimalSeparator) {
    // Whole numbers first: most channels hold nothing else.
    if (mag < 4294967296.0) {
        const auto whole = static_cast<std::uint32_t>(mag);
        if (static_cast<double>(whole) == mag) {
            if (value < 0) *out++ = '-';
            return std::to_chars(out, out + 10, whole).ptr;
        }
    }
    // Below 1e9 six decimals are exact to well under half a unit, and no two 6-decimal
    // numbers share a double: the shortest exact decimal is the 6-decimal one without its
    // trailing zeros (one test instead of one per number of decimals).
    if (mag < 1e9) {
        long long r6 = static_cast<long long>(mag * 1e6 + 0.5);
        if (static_cast<double>(r6) / 1e6 != mag) return nullptr;
        int d = 6;
        while (d > 0 && r6 % 10 == 0) r6 /= 10, --d;
        if (value < 0) *out++ = '-';
        return WriteScaled(out, r6, d, decimalSeparator);
    }
    // The smallest exact number of decimals leaves no trailing zero.
    static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    for (int d = 0; d <= 6; ++d) {
        const double scaled = mag * kPow10[d];
        if (scaled >= 1e15) break;
        const auto r = static_cast<long long>(scaled + 0.5);  // exact below 2^53
        if (static_cast<double>(r) / kPow10[d] != mag) continue;
        if (value < 0) *out++ = '-';
        return WriteScaled(out, r, d, decimalSeparator);
    }
    return nullptr;
}

// `digits` (n significant digits, no trailing zero) of a number d.ddd x 10^exponent.
char* WriteDigits(char* out, const char* digits, int n, int exponent, char decimalSeparator) {
    if (exponent < -5 || exponent >= kPrecision) {
        *out++ = digits[0];
        if (n > 1) {
            *out++ = decimalSeparator;
            std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
            out += n - 1;
        }
        *out++ = 'E';
        if (exponent < 0) *out++ = '-';
        return std::to_chars(out, out + 8, exponent < 0 ? -exponent : exponent).ptr;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = decimalSeparator;
        for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(n));
        return out + n;
    }
    const int intDigits = exponent + 1;
    for (int i = 0; i < intDigits; ++i) *out++ = i < n ? digits[i] : '0';
    if (n > intDigits) {
        *out++ = decimalSeparator;
        std::memcpy(out, digits + intDigits, static_cast<std::size_t>(n - intDigits));
        out += n - intDigits;
    }
    return out;
}

}  // namespace

char* WriteGeneral(char* out, double value, char decimalSeparator) {
    if (char* end = WriteSpecial(out, value)) return end;
    const double mag = std::fabs(value);
    if (mag >= 0.00001 && mag < 1e15) {
        if (char* end = WriteShortDecimal(out, value, mag, decimalSeparator)) return end;
    }
    // 15 significant digits, correctly rounded: "d.dddddddddddddde+XX".
    char buf[40];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kPrecision - 1);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const bool negative = s.front() == '-';
    if (negative) s.remove_prefix(1);
    const auto ePos = s.find('e');
    int exponent = 0;
    std::string_view e = s.substr(ePos + 1);
    if (!e.empty() && e.front() == '+') e.remove_prefix(1);
    std::from_chars(e.data(), e.data() + e.size(), exponent);
    char digits[kPrecision] = {};
    int n = 0;
    for (char c : s.substr(0, ePos)) {
        if (c >= '0' && c <= '9') digits[n++] = c;
    }
    while (n > 1 && digits[n - 1] == '0') --n;
    if (negative) *out++ = '-';
    return WriteDigits(out, digits, n, exponent, decimalSeparator);
}

void AppendGeneral(std::string& out, double value, char decimalSeparator) {
    char buf[kMaxGeneralLength];
    out.append(buf, static_cast<std::size_t>(WriteGeneral(buf, value, decimalSeparator) - buf));
}

std::string FormatGeneral(double value, char decimalSeparator) {
    std::string out;
    AppendGeneral(out, value, decimalSeparator);
    return out;
}

bool TryParseInteger(std::string_view text, std::int64_t& out) {
    std::string_view t = TrimBlanks(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude);
    if (ec != std::errc{} || ptr != t.data() + t.size()) return false;
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + (negative ? 1u : 0u)) return false;
    out =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

bool TryParseDecimal(std::string_view text, double& out) {
    std::string_view t = TrimBlanks(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Only digits, one ".", and an exponent; from_chars alone would accept "inf" and "nan".
    if (t.empty() || !((t.front() >= '0' && t.front() <= '9') || t.front() == '.')) return false;
    double v = 0;
    const auto [ptr, ec] =
        std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc{} || ptr != t.data() + t.size()) return false;
    out = negative ? -v : v;
    return true;
}

std::int64_t ParseInteger(std::string_view text) {
    std::int64_t v = 0;
    if (!TryParseInteger(text, v)) {
        throw ConversionError(
            Message(KVO_TR_NOOP("kvo::Messages", "'%1' is not a valid integer value"),
                    {std::string(text)}));
    }
    return v;
}

double ParseDecimal(std::string_view text) {
    double v = 0;
    if (!TryParseDecimal(text, v)) {
        throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return v;
}

}  // namespace kvo
