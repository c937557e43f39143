#pragma once
// The 23 channels of a measurement record and the formulas that turn raw unit-line values
// into physical values with the coefficients of the loaded parameter block.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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
bool IsSensorChannel(int channelNumber);
// The bit of the sensor's configuration value that offers the channel; -1 for master channels.
int SensorConfigBit(int channelNumber);

// Stateless formulas.
double CalcTemperature(std::int64_t raw);  // F2: platinum bridge, rounded to 0.001 degree
double CalcSupply(std::int64_t raw);     // F4: volts, rounded to 0.1
int BitOf(int word, int n);       // F7

// A coefficient text parsed once; a bad text raises only when a formula needs it, so that
// parsing once per load fails exactly where parsing at every call would.
struct Coefficient {
    enum class Kind { Empty, Number, Bad };
    Kind kind = Kind::Empty;
    double value = 0.0;
    std::string text;
    static Coefficient From(std::string_view text);
    // Empty counts as 0; Bad throws ConversionError naming the text.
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
    double CalcRadonPulses(std::int64_t raw) const;                   // F5
    double CalcRadonBq(std::int64_t raw, int sensor) const;           // F6

private:
    struct SensorCoefficients {
        Coefficient rnC, rnBckg, pressOffset;
        std::array<Coefficient, 12> press;  // A0..A3, B0..B3, C0..C3
        // The thirteen pressure values when none of them is a bad text.
        bool pressureReady = false;
        double offset = 0.0;
        std::array<double, 12> k{};
    };
    double PeriodDivisor() const;

    Coefficient period_;
    Coefficient coefBatt_;
    std::array<SensorCoefficients, kUnitCount> sensors_;
};

}  // namespace kvo
