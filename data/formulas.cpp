/*
 * Converts raw integers of a measurement record into physical values, and supplies the names,
 * readout decimals and configuration bits of the channels. Temperature and supply need only the
 * raw value; the other formulas use coefficients that the Formulas constructor parses once from a
 * parameter block. A text that does not parse is kept as Bad and throws only when a Calc function
 * needs it. The constructor also sets the ready flags that let the inline functions of the header
 * skip those checks, so a flag must stay false wherever a coefficient could make the matching Calc
 * function throw.
 */
#include "data/formulas.h"

#include <bit>
#include <cmath>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/translatable.h"

namespace kvo {

namespace {

// Inverse Callendar-Van Dusen coefficients, fixed to the bit.
const double kA = std::bit_cast<double>(std::uint64_t{0x3F7001DB21794C72});
const double kB = std::bit_cast<double>(std::uint64_t{0xBEA377D6BD4BC87F});

// Entry i names channel i + 1, so the order must follow the channel numbers. The degree sign and
// the "C" are separate literals because "\xB0C" would be read as one hex escape.
std::array<std::string, kChannelCount> BuildChannelNames() {
    return {KVO_TR_NOOP("kvo::Channels", "Radon (Pulses/h)"),
            KVO_TR_NOOP("kvo::Channels", "Radon (Bq/m3)"),
            KVO_TR_NOOP("kvo::Channels", "Pluviometer (mm H2O)"),
            KVO_TR_NOOP("kvo::Channels",
                        "Temperature (\xB0"
                        "C)"),
            KVO_TR_NOOP("kvo::Channels", "Pressure (mBar)"),
            KVO_TR_NOOP("kvo::Channels", "Humidity (%)"),
            KVO_TR_NOOP("kvo::Channels", "Sensor Supply (V)"),
            KVO_TR_NOOP("kvo::Channels", "Battery Voltage (V)"),
            KVO_TR_NOOP("kvo::Channels", "Shocks"),
            KVO_TR_NOOP("kvo::Channels", "Connection"),
            KVO_TR_NOOP("kvo::Channels", "Pump"),
            KVO_TR_NOOP("kvo::Channels", "Heating"),
            KVO_TR_NOOP("kvo::Channels", "Alarm #1"),
            KVO_TR_NOOP("kvo::Channels", "Alarm #2"),
            KVO_TR_NOOP("kvo::Channels", "Alarm #3"),
            KVO_TR_NOOP("kvo::Channels", "Low Battery"),
            KVO_TR_NOOP("kvo::Channels", "External Memory"),
            KVO_TR_NOOP("kvo::Channels", "Sensor Time Out"),
            KVO_TR_NOOP("kvo::Channels", "Watch-Dog Error"),
            KVO_TR_NOOP("kvo::Channels", "Status"),
            KVO_TR_NOOP("kvo::Channels", "Clock Error"),
            KVO_TR_NOOP("kvo::Channels", "Reset"),
            KVO_TR_NOOP("kvo::Channels", "FTP Error")};
}

}  // namespace

const std::array<std::string, kChannelCount>& DefaultChannelNames() {
    static const auto names = BuildChannelNames();
    return names;
}

// The digits agree with the rounding of the formulas: temperature is rounded to 0.001, pressure to
// 0.01, supply to 0.1 and radon to whole numbers. CalcBattery does not round, so its two decimals
// apply to the readout alone.
int ReadoutDecimals(int channelNumber) {
    switch (channelNumber) {
        case channel::kTemperature:
            return 3;
        case channel::kPressure:
        case channel::kBattery:
            return 2;
        case channel::kHumidity:
        case channel::kSupply:
            return 1;
        case channel::kRadonPulses:
        case channel::kRadonBq:
        case channel::kPluviometer:
            return 0;
        default:
            return -1;
    }
}

// The bits do not follow the channel numbers: supply (7) has bit 4 but humidity (6) has bit 6, and
// no channel maps to bit 5. Both radon channels share bit 0, as both are computed from one raw
// count.
int SensorConfigBit(int channelNumber) {
    switch (channelNumber) {
        case channel::kRadonPulses:
        case channel::kRadonBq:
            return 0;
        case channel::kPluviometer:
            return 1;
        case channel::kTemperature:
            return 2;
        case channel::kPressure:
            return 3;
        case channel::kSupply:
            return 4;
        case channel::kHumidity:
            return 6;
        case channel::kShocks:
            return 7;
        default:
            return -1;
    }
}

double CalcTemperature(std::int64_t raw) {
    double sign = 1.0;
    std::int64_t m = raw;
    // Bit 15 is the sign of a 16-bit two's complement value: raw 65535 gives m = 1 and sign -1.
    // For raw in 0..65535, x stays within -0.3125..0.3125, so the divisor below lies between 1.875
    // and 3.125 and cannot reach zero.
    if (raw & 0x8000) {
        sign = -1.0;
        m = 65536 - raw;
    }
    const double x = sign * 2.5 * static_cast<double>(m) / 262144.0;
    const double r = (2.5 + 2.0 * x) / (2.5 - 2.0 * x);
    const double y = 1.0 - r;
    // Solves kB*t*t + kA*t + y = 0 for the root that passes through zero: raw 0 gives r = 1, y = 0
    // and t = 0.
    const double t = (std::sqrt(kA * kA - 4.0 * kB * y) - kA) / (2.0 * kB);
    return RoundToStep(t, 1000.0);
}

double CalcSupply(std::int64_t raw) {
    // Raw 100 gives 7.8125, which becomes 7.8.
    return RoundToStep(static_cast<double>(raw) * 10.0 / 128.0, 10.0);
}

int BitOf(int word, int n) {
    return (word >> n) & 1;
}

Coefficient Coefficient::From(std::string_view text, std::string key) {
    Coefficient c;
    c.text = std::string(text);
    c.key = std::move(key);
    // Empty stays distinct from Bad: ValueOrZero takes it as 0, while Required rejects it.
    if (text.empty()) return c;
    c.kind = TryParseDecimal(text, c.value) ? Kind::Number : Kind::Bad;
    return c;
}

Coefficient Coefficient::Of(const ParameterBlock& block, int unit, int index) {
    std::string key(KeyOf(unit, index));
    if (unit > 0) key += " of sensor " + std::to_string(unit);
    return From(block.Field(unit, index), std::move(key));
}

namespace {

// The conversion error of `c`'s text, naming its key.
[[noreturn]] void ThrowConversionError(const Coefficient& c) {
    // Parses the text again just to obtain the parser's own message, which then gets the key in
    // front.
    try {
        ParseDecimal(c.text);
    } catch (const ConversionError& e) {
        throw ConversionError(c.key.empty() ? std::string(e.what()) : c.key + ": " + e.what());
    }
    // Reached if the parser accepts the text after all; a [[noreturn]] function must not return.
    throw ConversionError(c.key + ": '" + c.text + "' is not a valid floating point value");
}

}  // namespace

double Coefficient::ValueOrZero() const {
    if (kind == Kind::Bad) ThrowConversionError(*this);
    return kind == Kind::Number ? value : 0.0;
}

double Coefficient::Required() const {
    if (kind != Kind::Number) ThrowConversionError(*this);
    return value;
}

Formulas::Formulas(const ParameterBlock& block)
    : period_(Coefficient::Of(block, 0, master_field::kPeriod)),
      coefBatt_(Coefficient::Of(block, 0, master_field::kCoefBatt)) {
    periodReady_ = period_.kind == Coefficient::Kind::Number && period_.value != 0.0;
    // Sensor numbers index the array directly, so slot 0 keeps its defaults with both flags false.
    for (int s = 1; s < kUnitCount; ++s) {
        SensorCoefficients& c = sensors_[static_cast<std::size_t>(s)];
        c.rnC = Coefficient::Of(block, s, sensor_field::kRnC);
        c.rnBckg = Coefficient::Of(block, s, sensor_field::kRnBckg);
        c.pressOffset = Coefficient::Of(block, s, sensor_field::kPressOffset);
        for (int i = 0; i < 12; ++i) {
            // Needs the twelve field indexes to be consecutive from kPressA0, in the order TermsOf
            // reads them: four for pa, four for pb, four for pc.
            c.press[static_cast<std::size_t>(i)] =
                Coefficient::Of(block, s, sensor_field::kPressA0 + i);
        }
        // Both must be numbers because CalcRadonBq calls Required on them. The pressure flag below
        // also accepts empty texts, since CalcPressure counts those as 0.
        c.radonReady =
            c.rnC.kind == Coefficient::Kind::Number && c.rnBckg.kind == Coefficient::Kind::Number;
        c.pressureReady = c.pressOffset.kind != Coefficient::Kind::Bad;
        for (const Coefficient& k : c.press) c.pressureReady &= k.kind != Coefficient::Kind::Bad;
        // With no Bad text left, ValueOrZero cannot throw here, so building a Formulas does not
        // fail on a bad pressure coefficient.
        if (c.pressureReady) {
            c.offset = c.pressOffset.ValueOrZero();
            for (std::size_t i = 0; i < 12; ++i) c.k[i] = c.press[i].ValueOrZero();
        }
    }
}

double Formulas::CalcBattery(std::int64_t raw) const {
    return static_cast<double>(raw) * coefBatt_.ValueOrZero();
}

double Formulas::CalcPressure(std::int64_t raw, int sensor, double temperature) const {
    const SensorCoefficients& c = sensors_.at(static_cast<std::size_t>(sensor));
    if (!c.pressureReady) {
        // Raises the conversion error of the first bad text, as reading them in order would.
        c.pressOffset.ValueOrZero();
        for (const Coefficient& coef : c.press) coef.ValueOrZero();
    }
    // For sensors 1 and up, a false flag means at least one Bad text, so the calls above have
    // thrown and the unfilled cache is not used.
    return PressureOf(c, raw, temperature);
}

double Formulas::PeriodDivisor() const {
    const double p = period_.Required();
    if (p == 0.0) throw ArithmeticError("Division by zero: PERIOD is '" + period_.text + "'");
    return p;
}

double Formulas::CalcRadonPulses(std::int64_t raw) const {
    // Tested before the divisor is fetched, so an empty PERIOD or a missing count gives 0 instead
    // of an error. Otherwise raw 50 with PERIOD 30 gives 3000 / 30 = 100.
    if (period_.kind == Coefficient::Kind::Empty || raw == kMissingRadonCount) return 0.0;
    const std::int64_t product = raw * 60;
    return RoundHalfEven(static_cast<double>(product) / PeriodDivisor());
}

double Formulas::CalcRadonBq(std::int64_t raw, int sensor) const {
    // These counts return before PERIOD or the coefficients are looked at, so bad texts go
    // unreported for them. For other counts an empty PERIOD throws here, unlike in
    // CalcRadonPulses.
    if (raw == 0 || raw == kMissingRadonCount) return 0.0;
    const SensorCoefficients& c = sensors_.at(static_cast<std::size_t>(sensor));
    // Uses the unrounded rate, as ReadyRadon does; starting from the rounded pulses could give a
    // different result.
    const double rate = static_cast<double>(raw * 60) / PeriodDivisor();
    double v = (rate - c.rnBckg.Required()) * c.rnC.Required();
    // A rate below the background would go negative with a positive RN_C. Rate 100, RN_BCKG 10 and
    // RN_C 0.5 give 45; with RN_BCKG 120 the result is 0.
    if (v < 0) v = 0;
    return RoundHalfEven(v);
}

}  // namespace kvo
