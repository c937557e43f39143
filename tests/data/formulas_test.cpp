/*
 * Pins the conversions from raw readings to physical values with tables of raw input and expected
 * result. A Formulas object is built from a ParameterBlock whose fields hold text; the tests
 * expect that text to be converted only when a calculation needs it, so a bad or empty coefficient
 * matters only to the calls that use it. The last test covers the channel names, readout decimals
 * and presence bits.
 */
#include "data/formulas.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace kvo {
namespace {

// Raw values from 32768 up come out negative, so 65535 mirrors 1. The curve is not a straight
// line: 1000 gives 3.937, but 32767 gives 175.136 rather than about 129.
TEST(Formulas, TemperatureTable) {
    const struct {
        int raw;
        double celsius;
    } cases[] = {{0, 0.0},          {1, 0.004},      {1000, 3.937},  {32767, 175.136},
                 {32768, -100.844}, {65535, -0.004}, {65280, -0.997}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CalcTemperature(c.raw), c.celsius) << c.raw;
}

// The table fits raw * 20 / 256 rounded to one decimal: 16 gives exactly 1.25 and goes down to
// 1.2, 48 gives 3.75 and goes up to 3.8.
TEST(Formulas, SupplyRoundsHalvesToEven) {
    const struct {
        int raw;
        double volts;
    } cases[] = {{16, 1.2}, {48, 3.8}, {128, 10.0}, {255, 19.9}, {0, 0.0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CalcSupply(c.raw), c.volts) << c.raw;
}

TEST(Formulas, StatusBits) {
    EXPECT_EQ(BitOf(0b1010, 0), 0);
    EXPECT_EQ(BitOf(0b1010, 1), 1);
    EXPECT_EQ(BitOf(0x0800, 11), 1);
    EXPECT_EQ(BitOf(0xF7FF, 11), 0);
}

ParameterBlock Block(const char* period, const char* bckg, const char* rnc) {
    ParameterBlock b;
    b.SetField(0, master_field::kPeriod, period);
    b.SetField(1, sensor_field::kRnBckg, bckg);
    b.SetField(1, sensor_field::kRnC, rnc);
    return b;
}

TEST(Formulas, RadonPulsesPerHour) {
    const Formulas f(Block("120", "", ""));
    const struct {
        std::uint32_t count;
        double rate;
    } cases[] = {{5, 2}, {7, 4}, {1, 0}, {3, 2}, {kMissingRadonCount, 0}, {16777214, 8388607}};
    for (const auto& c : cases) EXPECT_EQ(f.CalcRadonPulses(c.count), c.rate) << c.count;
    // Missing count and empty period give 0 without touching the period.
    EXPECT_EQ(Formulas(Block("0", "", "")).CalcRadonPulses(kMissingRadonCount), 0);
    // An empty period gives 0 here, while CalcRadonBq raises a ConversionError for it.
    EXPECT_EQ(Formulas(Block("", "", "")).CalcRadonPulses(500), 0);
}

TEST(Formulas, RadonBecquerel) {
    // At a period of 60 the rate equals the count, so 100 gives (100 - 10) * 2.5 = 225, and 5
    // would give -12.5.
    const Formulas f(Block("60", "10", "2.5"));
    EXPECT_EQ(f.CalcRadonBq(100, 1), 225);
    EXPECT_EQ(f.CalcRadonBq(5, 1), 0);  // negative clamped
    EXPECT_EQ(f.CalcRadonBq(0, 1), 0);
    EXPECT_EQ(f.CalcRadonBq(kMissingRadonCount, 1), 0);
    // A zero count never looks at the coefficients.
    EXPECT_EQ(Formulas(Block("0", "", "")).CalcRadonBq(0, 1), 0);
}

TEST(Formulas, BatteryWithEmptyCoefficientIsZero) {
    ParameterBlock b;
    b.SetField(0, master_field::kCoefBatt, "");
    EXPECT_EQ(Formulas(b).CalcBattery(187), 0.0);
    b.SetField(0, master_field::kCoefBatt, "0.07");
    EXPECT_DOUBLE_EQ(Formulas(b).CalcBattery(187), 187 * 0.07);  // no rounding
}

TEST(Formulas, Pressure) {
    ParameterBlock b;
    for (int s = 1; s < kUnitCount; ++s)
        for (int i = 7; i <= 19; ++i) b.SetField(s, i, "0");
    // With the coefficients at zero only 1000 plus the offset is left, whatever the raw value and
    // temperature.
    b.SetField(1, sensor_field::kPressOffset, "13.25");
    const Formulas f1(b);
    for (int raw : {0, 30000, 65535})
        for (double t : {-10.0, 0.0, 25.5}) EXPECT_DOUBLE_EQ(f1.CalcPressure(raw, 1, t), 1013.25);

    b.SetField(2, sensor_field::kPressA0 + 4, "0.001");  // B0
    EXPECT_DOUBLE_EQ(Formulas(b).CalcPressure(30000, 2, 21.0), 1035.76);

    // An empty coefficient of sensor 3 counts as 0 whatever sensor 1 holds.
    b.SetField(1, sensor_field::kPressA0, "5");
    b.SetField(3, sensor_field::kPressA0, "");
    EXPECT_DOUBLE_EQ(Formulas(b).CalcPressure(0, 3, 20.0), 1000.0);
}

TEST(Formulas, BadCoefficientsRaiseNamingTheText) {
    const struct {
        const char* period;
        const char* bckg;
        const char* rnc;
        const char* needle;
    } bq[] = {
        {"abc", "1", "1", "'abc'"}, {"", "1", "1", "''"},    {"60", "", "1", "''"},
        {"60", "1", "", "''"},      {"60", "x", "1", "'x'"}, {"60", "1", "2,5", "'2,5'"},
    };
    for (const auto& c : bq) {
        const Formulas f(Block(c.period, c.bckg, c.rnc));
        try {
            f.CalcRadonBq(100, 1);
            ADD_FAILURE() << "no error for " << c.period << "/" << c.bckg << "/" << c.rnc;
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Formulas(Block("6O", "", "")).CalcRadonPulses(10), ConversionError);

    ParameterBlock b;
    b.SetField(0, master_field::kCoefBatt, "O.07");
    EXPECT_THROW(Formulas(b).CalcBattery(1), ConversionError);
    b.SetField(4, sensor_field::kPressA0 + 11, "1e");
    EXPECT_THROW(Formulas(b).CalcPressure(1, 4, 0.0), ConversionError);
    EXPECT_NO_THROW(Formulas(b).CalcPressure(1, 5, 0.0));  // another sensor's text is not used
}

TEST(Formulas, ZeroPeriodIsAnArithmeticError) {
    for (const char* zero : {"0", "0.0"}) {
        // The other two fields are valid and the count is not zero, so nothing but the period can
        // fail; both spellings of zero count.
        const Formulas f(Block(zero, "0", "1"));
        EXPECT_THROW(f.CalcRadonPulses(10), ArithmeticError) << zero;
        try {
            f.CalcRadonBq(10, 1);
            ADD_FAILURE() << "no error";
        } catch (const ArithmeticError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + zero + "'"), std::string::npos);
        }
    }
}

TEST(Channels, NamesDecimalsAndPresenceBits) {
    // The array starts at 0 while channel numbers start at 1: names[3] is temperature, channel 4,
    // read out with 3 decimals.
    const auto& names = DefaultChannelNames();
    EXPECT_EQ(names[0], "Radon (Pulses/h)");
    EXPECT_EQ(names[3],
              "Temperature (\xB0"
              "C)");
    EXPECT_EQ(names[9], "Connection");
    EXPECT_EQ(names[22], "FTP Error");
    EXPECT_EQ(ReadoutDecimals(4), 3);
    EXPECT_EQ(ReadoutDecimals(8), 2);
    EXPECT_EQ(ReadoutDecimals(9), -1);
    // Bits do not follow channel order: channel 9 has bit 7, and channel 8 has none, shown by -1.
    EXPECT_EQ(SensorConfigBit(6), 6);
    EXPECT_EQ(SensorConfigBit(7), 4);
    EXPECT_EQ(SensorConfigBit(9), 7);
    EXPECT_EQ(SensorConfigBit(8), -1);
}

}  // namespace
}  // namespace kvo
