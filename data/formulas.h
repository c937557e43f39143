#pragma once
// The 23 channels of a measurement record and the formulas that turn raw unit-line values
// into physical values with the coefficients of the loaded parameter block.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/rounding.h"
#include "params/parameter_block.h"

namespace kvo {

inline constexpr int kChannelCount = 23;
inline constexpr std::int64_t kMissingRadonCount = 0xFFFFFF;  // the probe's "no count"

// Channel numbers 1..23.
namespace channel {
inline constexpr int kRadonPulses = 1;
inline constexpr int kRadonBq = 2;
inline constexpr int kPluviometer = 3;
inline constexpr int kTemperature = 4;
inline constexpr int kPressure = 5;
inline constexpr int kHumidity = 6;
inline constexpr int kSupply = 7;
inline constexpr int kBattery = 8;
inline constexpr int kShocks = 9;
inline constexpr int kFirstStatusBit = 10;  // 10..21: bits 0..11 of the master status word
inline constexpr int kReset = 22;
inline constexpr int kFtpError = 23;
}  // namespace channel

// Built-in English channel names, Windows-1252 bytes, index 0 = channel 1.
const std::array<std::string, kChannelCount>& DefaultChannelNames();
// Decimals of the cursor readout; -1 where the readout shows the value as it is.
int ReadoutDecimals(int channelNumber);
// True for the channels that a sensor line carries (1..7 and 9).
inline bool IsSensorChannel(int channelNumber) {
    return (channelNumber >= 1 && channelNumber <= 7) || channelNumber == channel::kShocks;
}
// True for the channels the line windows 1-3 draw (1..8); the others are step channels.
inline bool IsLineChannel(int channelNumber) {
    return channelNumber >= 1 && channelNumber <= channel::kBattery;
}
// The bit of the sensor's configuration value that offers the channel; -1 for master channels.
int SensorConfigBit(int channelNumber);

// Stateless formulas.
double CalcTemperature(std::int64_t raw);  // F2: platinum bridge, rounded to 0.001 degree
double CalcSupply(std::int64_t raw);       // F4: volts, rounded to 0.1
int BitOf(int word, int n);                // F7

// A coefficient text parsed once; a bad text raises only when a formula needs it, so that
// parsing once per load fails exactly where parsing at every call would.
struct Coefficient {
    enum class Kind { Empty, Number, Bad };
    Kind kind = Kind::Empty;
    double value = 0.0;
    std::string text;
    std::string key;  // named by its errors ("RN_C of sensor 2"); may be empty
    static Coefficient From(std::string_view text, std::string key = {});
    // Field `index` of `unit` of the block, named by its key.
    static Coefficient Of(const ParameterBlock& block, int unit, int index);
    // Empty counts as 0; Bad throws ConversionError naming the key and the text.
    double ValueOrZero() const;
    // Empty and Bad both throw ConversionError naming the text.
    double Required() const;
};

// The formulas that need coefficients, bound to one parameter block (the loaded file's).
class Formulas {
  public:
    explicit Formulas(const ParameterBlock& block);

    double CalcBattery(std::int64_t raw) const;                                   // F1
    double CalcPressure(std::int64_t raw, int sensor, double temperature) const;  // F3
    double CalcRadonPulses(std::int64_t raw) const;                               // F5
    double CalcRadonBq(std::int64_t raw, int sensor) const;                       // F6

    // The same for a loader's inner loop: inline when every coefficient involved is a number
    // (and PERIOD is not 0), the functions above otherwise (which raise their errors).
    // F5 and F6 together, sharing their count rate.
    void FastRadon(std::int64_t raw, int sensor, double& pulses, double& bq) const {
        if (!periodReady_ || !sensors_[static_cast<std::size_t>(sensor)].radonReady) {
            pulses = CalcRadonPulses(raw);
            bq = CalcRadonBq(raw, sensor);
            return;
        }
        ReadyRadon(raw, sensor, pulses, bq);
    }
    double FastPressure(std::int64_t raw, int sensor, double temperature) const {
        const SensorCoefficients& c = sensors_[static_cast<std::size_t>(sensor)];
        if (!c.pressureReady) return CalcPressure(raw, sensor, temperature);
        return PressureOf(c, raw, temperature);
    }

    // True when no formula for the master and sensors 1..`sensors` can raise an error: the
    // Ready functions below then give what the Calc functions give.
    bool Ready(int sensors) const {
        if (!periodReady_ || coefBatt_.kind == Coefficient::Kind::Bad) return false;
        for (int s = 1; s <= sensors && s < kUnitCount; ++s) {
            const SensorCoefficients& c = sensors_[static_cast<std::size_t>(s)];
            if (!c.radonReady || !c.pressureReady) return false;
        }
        return true;
    }
    void ReadyRadon(std::int64_t raw, int sensor, double& pulses, double& bq) const {
        const SensorCoefficients& c = sensors_[static_cast<std::size_t>(sensor)];
        if (raw == kMissingRadonCount) {
            pulses = bq = 0.0;
            return;
        }
        const double rate = static_cast<double>(raw * 60) / period_.value;
        pulses = RoundHalfEven(rate);
        double v = (rate - c.rnBckg.value) * c.rnC.value;
        if (v < 0 || raw == 0) v = 0;
        bq = RoundHalfEven(v);
    }
    double ReadyPressure(std::int64_t raw, int sensor, double temperature) const {
        return PressureOf(sensors_[static_cast<std::size_t>(sensor)], raw, temperature);
    }
    // F3 in two steps, for a run of lines that share a temperature: the three polynomials of
    // the temperature once, then each raw value (what ReadyPressure gives, bit for bit).
    struct PressureTerms {
        double pa, pb, pc;
    };
    PressureTerms ReadyPressureTerms(int sensor, double temperature) const {
        return TermsOf(sensors_[static_cast<std::size_t>(sensor)], temperature);
    }
    double ReadyPressure(std::int64_t raw, int sensor, const PressureTerms& terms) const {
        return PressureWith(sensors_[static_cast<std::size_t>(sensor)], raw, terms);
    }

  private:
    struct SensorCoefficients {
        Coefficient rnC, rnBckg, pressOffset;
        std::array<Coefficient, 12> press;  // A0..A3, B0..B3, C0..C3
        // The thirteen pressure values when none of them is a bad text.
        bool pressureReady = false;
        bool radonReady = false;  // RN_C and RN_BCKG are numbers
        double offset = 0.0;
        std::array<double, 12> k{};
    };
    double PeriodDivisor() const;
    static PressureTerms TermsOf(const SensorCoefficients& c, double temperature) {
        const std::array<double, 12>& k = c.k;
        const double t = temperature;
        return {k[0] + k[1] * t + k[2] * t * t + k[3] * t * t * t,
                k[4] + k[5] * t + k[6] * t * t + k[7] * t * t * t,
                k[8] + k[9] * t + k[10] * t * t + k[11] * t * t * t};
    }
    static double PressureWith(const SensorCoefficients& c, std::int64_t raw,
                               const PressureTerms& terms) {
        const double x = static_cast<double>(raw) * 2500.0 / 2097152.0;
        const double y = 1.0 + terms.pa + terms.pb * x + terms.pc * x * x;
        return RoundToStep(1000.0 * y + c.offset, 100.0);
    }
    static double PressureOf(const SensorCoefficients& c, std::int64_t raw, double temperature) {
        return PressureWith(c, raw, TermsOf(c, temperature));
    }
    bool periodReady_ = false;  // PERIOD is a number other than 0

    Coefficient period_;
    Coefficient coefBatt_;
    std::array<SensorCoefficients, kUnitCount> sensors_;
};

}  // namespace kvo
