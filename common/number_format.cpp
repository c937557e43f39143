#include "common/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

void AppendGeneral(std::string& out, double value, char decimalSeparator) {
    if (value == 0.0 || std::isnan(value) || std::isinf(value)) {
        if (value == 0.0) {
            out += '0';
        } else if (std::isnan(value)) {
            out += "NAN";
        } else {
            out += value < 0 ? "-INF" : "INF";
        }
        return;
    }
    // Fast path for the values files mostly hold: a decimal with at most 6 decimals and 15
    // significant digits whose nearest double is `value`. Its 15-digit form is that decimal.
    {
        static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
        const double mag = std::fabs(value);
        if (mag >= 0.00001 && mag < 1e15) {
            for (int d = 0; d <= 6; ++d) {
                const double scaled = mag * kPow10[d];
                if (scaled >= 1e15) break;
                const double r = std::nearbyint(scaled);
                if (r / kPow10[d] != mag) continue;
                char tmp[24];
                auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, static_cast<long long>(r));
                (void)ec;
                int len = static_cast<int>(end - tmp);
                if (value < 0) out += '-';
                if (d == 0) {
                    out.append(tmp, static_cast<std::size_t>(len));
                    return;
                }
                int intLen = len - d;
                if (intLen <= 0) {
                    out += '0';
                    out += decimalSeparator;
                    out.append(static_cast<std::size_t>(-intLen), '0');
                    intLen = 0;
                } else {
                    out.append(tmp, static_cast<std::size_t>(intLen));
                    out += decimalSeparator;
                }
                while (len > intLen && tmp[len - 1] == '0') --len;
                out.append(tmp + intLen, static_cast<std::size_t>(len - intLen));
                return;
            }
        }
    }
    // 15 significant digits, correctly rounded: "d.dddddddddddddde+XX".
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                   kPrecision - 1);
    std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
    const bool negative = s.front() == '-';
    if (negative) s.remove_prefix(1);
    const auto ePos = s.find('e');
    const int exponent = std::atoi(std::string(s.substr(ePos + 1)).c_str());
    char digits[kPrecision];
    int nDigits = 0;
    for (char c : s.substr(0, ePos)) {
        if (c >= '0' && c <= '9') digits[nDigits++] = c;
    }
    while (nDigits > 1 && digits[nDigits - 1] == '0') --nDigits;

    if (negative) out += '-';
    if (exponent < -5 || exponent >= kPrecision) {
        out += digits[0];
        if (nDigits > 1) {
            out += decimalSeparator;
            out.append(digits + 1, static_cast<std::size_t>(nDigits - 1));
        }
        out += 'E';
        if (exponent < 0) out += '-';
        out += std::to_string(std::abs(exponent));
        return;
    }
    if (exponent < 0) {
        out += '0';
        out += decimalSeparator;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, static_cast<std::size_t>(nDigits));
        return;
    }
    const int intDigits = exponent + 1;
    for (int i = 0; i < intDigits; ++i) out += i < nDigits ? digits[i] : '0';
    if (nDigits > intDigits) {
        out += decimalSeparator;
        out.append(digits + intDigits, static_cast<std::size_t>(nDigits - intDigits));
    }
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
    out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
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
        throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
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
