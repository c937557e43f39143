/*
 * Checks number formatting, number parsing and rounding in two ways. Tables of literal cases fix
 * the edges, and long pseudo-random runs compare rounding and formatting with a second, plainer
 * computation of the same result. The generators start from a constant seed, so a given build
 * meets the same values on each run and a failure can be repeated.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "common/errors.h"
#include "common/rounding.h"

namespace kvo {
namespace {

// Rounding to 15 significant digits comes before the choice of notation: 999999999999999.9 has 15
// digits before its point, but rounds up to a 16-digit number and so is written 1E15. At the small
// end 0.00001 stays in fixed notation and 0.0000099 takes an exponent. Negative zero loses its
// sign.
TEST(FormatGeneral, Table) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {21.5, "21.5"},
        {120, "120"},
        {-3.25, "-3.25"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},  // 15 significant digits hide the binary noise
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {1035.76, "1035.76"},
        {-100.844, "-100.844"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000012, "0.000012"},
        {0.0000099, "9.9E-6"},
        {1e-6, "1E-6"},
        {-1.5e-7, "-1.5E-7"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {999999999999999.9, "1E15"},
        {1e20, "1E20"},
        {-2.5e300, "-2.5E300"},
        {1e-300, "1E-300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value), c.text) << "value " << c.value;
    }
}

TEST(FormatGeneral, DecimalSeparatorReplacesPointOnly) {
    EXPECT_EQ(FormatGeneral(21.5, ','), "21,5");
    EXPECT_EQ(FormatGeneral(1.5e-7, ','), "1,5E-7");
    // No digit grouping is added, whatever the separator.
    EXPECT_EQ(FormatGeneral(1200, ','), "1200");
}

// Spaces around the number and a leading sign are accepted. The last two rows sit on the limit of
// a signed 64-bit integer: one above it is refused, not wrapped.
TEST(ParseNumbers, IntegerTable) {
    const struct {
        const char* text;
        bool ok;
        std::int64_t value;
    } cases[] = {
        {"0", true, 0},
        {"15", true, 15},
        {" 7 ", true, 7},
        {"-3", true, -3},
        {"+4", true, 4},
        {"", false, 0},
        {"abc", false, 0},
        {"1.0", false, 0},
        {"12a", false, 0},
        {"-", false, 0},
        {"0x10", false, 0},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"9223372036854775808", false, 0},
    };
    for (const auto& c : cases) {
        std::int64_t v = -99;
        EXPECT_EQ(TryParseInteger(c.text, v), c.ok) << '"' << c.text << '"';
        // The value is compared only on success, so the 0 in a refused row is a filler and says
        // nothing about what the parser leaves in v.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        }
    }
    // The inner catch checks the message and throws again, because EXPECT_THROW must still see the
    // exception to check its type.
    EXPECT_THROW(
        {
            try {
                ParseInteger("abc");
            } catch (const ConversionError& e) {
                EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
                throw;
            }
        },
        ConversionError);
}

// The decimal mark is the point only. Infinity, NaN and hexadecimal forms, which strtod would
// take, are refused, and so is 1e999, which is beyond the range of a double.
TEST(ParseNumbers, DecimalTable) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"2.5", true, 2.5}, {"-0.001", true, -0.001}, {"1.5E-3", true, 0.0015}, {"1e2", true, 100},
        {" 60 ", true, 60}, {".5", true, 0.5},        {"", false, 0},           {"2,5", false, 0},
        {"inf", false, 0},  {"nan", false, 0},        {"1e999", false, 0},      {"0x1p3", false, 0},
        {"abc", false, 0},  {"+", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(TryParseDecimal(c.text, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << '"' << c.text << '"';
        }
    }
    try {
        ParseDecimal("1,5");
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }
}

TEST(Rounding, HalvesGoToEven) {
    const struct {
        double in, out;
    } cases[] = {{12.5, 12},     {13.5, 14},   {0.5, 0},     {1.5, 2},  {2.4999999, 2},
                 {2.5000001, 3}, {-12.5, -12}, {-13.5, -14}, {-0.4, 0}, {7.0, 7}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
    // The second argument counts steps per unit: 1.25 is 12.5 tenths, which goes to the even 12
    // and gives 1.2, while 1.35 is 13.5 tenths and gives 1.4.
    EXPECT_DOUBLE_EQ(RoundToStep(1.25, 10), 1.2);
    EXPECT_DOUBLE_EQ(RoundToStep(1.35, 10), 1.4);
    EXPECT_DOUBLE_EQ(RoundToStep(1035.7628, 100), 1035.76);
}

TEST(Rounding, AgreesWithRoundingByFloorEverywhere) {
    // The plain definition: floor, then the distance to it decides; halves go to even.
    auto reference = [](double v) {
        const double fl = std::floor(v);
        const double diff = v - fl;
        if (diff < 0.5) return fl;
        if (diff > 0.5) return fl + 1.0;
        // Comparing with 0 also works below zero, where fmod gives -1 for an odd number: -12.5 has
        // floor -13, which is odd, so the result is -12.
        return std::fmod(fl, 2.0) == 0 ? fl : fl + 1.0;
    };
    std::mt19937_64 rng(7);
    // The large fractional entries lie around 2^51 and just below 2^52, the size from which a
    // double has no room for a fraction.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1e-300,
                                  -1e-300,
                                  4503599627370495.5,
                                  2251799813685248.5,
                                  2251799813685247.5,
                                  -2251799813685247.5,
                                  9007199254740993.0,
                                  1e300,
                                  -1e300};
    for (int i = 0; i < 200000; ++i) {
        const int scale = static_cast<int>(rng() % 60);
        // The shifted draw is a 53-bit integer, centred on zero by subtracting 2^52. Scaling then
        // gives a value between -2^scale and 2^scale, with scale from 0 to 59, so both small
        // numbers and ones too large for a fraction occur.
        const double v = std::ldexp(
            static_cast<double>(static_cast<std::int64_t>(rng() >> 11)) - 4503599627370496.0,
            scale - 52);
        values.push_back(v);
        // Random values seldom fall on a half, so each one also supplies a tie. From 2^52 upwards
        // the half is lost and the sum is simply a whole number.
        values.push_back(std::floor(v) + 0.5);
    }
    for (const double v : values) {
        const double got = RoundHalfEven(v), want = reference(v);
        ASSERT_EQ(got, want) << std::hexfloat << v;
        // The equality above takes 0.0 and -0.0 as the same, so the sign needs its own check. By
        // the reference, -0.0 keeps its sign, but -0.5 gives -1 + 1, a positive zero.
        ASSERT_EQ(std::signbit(got), std::signbit(want)) << std::hexfloat << v;
    }
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

// Independent oracle built on printf's "%.15g": the same digits, with the exponent written
// the general way and 1E-5..9.99E-5 in fixed notation.
std::string Reference(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    if (s == "-0") return "0";
    const auto e = s.find('e');
    // Without an exponent, printf's text is already in the expected form.
    if (e == std::string::npos) return s;
    std::string mant = s.substr(0, e);
    // Going through an integer drops the plus sign and the leading zero: "e+15" becomes E15 and
    // "e-07" becomes E-7.
    const int exp = std::stoi(s.substr(e + 1));
    // printf leaves fixed notation below 1E-4, one decade earlier than FormatGeneral. For 1.2e-05
    // the point is removed and "12" is put after "0.0000", giving 0.000012. The minus sign comes
    // off first so that it ends up before the zeros.
    if (exp == -5) {
        const bool neg = mant[0] == '-';
        if (neg) mant.erase(0, 1);
        mant.erase(std::remove(mant.begin(), mant.end(), '.'), mant.end());
        return std::string(neg ? "-" : "") + "0.0000" + mant;
    }
    return mant + "E" + std::to_string(exp);
}

TEST(FormatGeneral, AgreesWithPrintfOnManyValues) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exp10(-12, 18);
    std::uniform_int_distribution<long long> ints(-10'000'000, 10'000'000);
    std::uniform_int_distribution<int> decimals(0, 7);
    for (int i = 0; i < 300000; ++i) {
        double v = 0;
        // The six kinds of value take turns, so each gets 50000 of the rounds.
        switch (i % 6) {
            case 4:
                v = static_cast<double>(ints(rng)) / std::pow(10.0, decimals(rng));
                break;  // 0-7 decimals
            case 5:
                // Nine or ten digits stand before the point here, so with up to seven decimals the
                // text can exceed 15 digits and the last ones must be rounded.
                v = 1e9 + static_cast<double>(ints(rng)) / std::pow(10.0, decimals(rng));
                break;  // near 1e9
            case 0:
                v = unit(rng) * std::pow(10.0, exp10(rng));
                break;  // anything
            case 1:
                v = static_cast<double>(ints(rng)) / 1000.0;
                break;  // 3 decimals
            case 2:
                v = static_cast<double>(ints(rng)) / 100.0 * 0.0235;
                break;  // products
            case 3:
                // The power runs from -22 to 8, which reaches well into the exponent notation for
                // small numbers.
                v = static_cast<double>(ints(rng)) * std::pow(10.0, exp10(rng) - 10);
                break;
        }
        // ASSERT stops at the first mismatch, and hexfloat prints that value exactly, where a
        // short decimal could hide the bits that matter.
        ASSERT_EQ(FormatGeneral(v), Reference(v)) << std::hexfloat << v;
    }
}

}  // namespace
}  // namespace kvo
