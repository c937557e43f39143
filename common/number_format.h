#pragma once
// Number texts: the "general" output format of exported values, and the strict parsers for
// the numbers held as text in parameter blocks and files (decimal separator always ".").

#include <cstdint>
#include <string>
#include <string_view>

namespace kvo {

// General format: at most 15 significant digits, no trailing zeros, no separator for whole
// values; scientific ("1.5E-6", "1E20") only for non-zero magnitudes below 0.00001 or with
// more than 15 integer digits. Negative zero is "0". `decimalSeparator` replaces ".".
std::string FormatGeneral(double value, char decimalSeparator = '.');

// Longest text WriteGeneral produces ("-1.23456789012345E-300").
inline constexpr int kMaxGeneralLength = 32;
// Writes FormatGeneral(value) at `out` (room for kMaxGeneralLength) and returns its end.
char* WriteGeneral(char* out, double value, char decimalSeparator = '.');
// Appends FormatGeneral(value) to `out`.
void AppendGeneral(std::string& out, double value, char decimalSeparator = '.');

// Decimal integer with optional surrounding blanks and sign. Throws ConversionError
// "'<text>' is not a valid integer value".
std::int64_t ParseInteger(std::string_view text);

// Decimal number ("12", "-0.5", "1.5E-3") with optional surrounding blanks. No infinities,
// no NaN, no hexadecimal. Throws ConversionError "'<text>' is not a valid floating point value".
double ParseDecimal(std::string_view text);

// Non-throwing forms for callers that treat a bad text as "no value".
bool TryParseInteger(std::string_view text, std::int64_t& out);
bool TryParseDecimal(std::string_view text, double& out);

}  // namespace kvo
