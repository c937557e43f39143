// The pages' shared rules without widgets: who may change what, and a sensor page storing into
// the sensor it was loaded from.
#include "params/parameter_pages.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "params/master_page_logic.h"

namespace kvo {
namespace {

TEST(ParameterPages, WhoMayChangeWhat) {
    using M = ParametersMode;
    const struct {
        EditClass kind;
        M mode;
        bool access;
        bool readOnly;
    } cases[] = {
        {EditClass::Restricted, M::Initialization, false, true},
        {EditClass::Restricted, M::Initialization, true, false},
        {EditClass::Restricted, M::Configuration, false, false},
        {EditClass::Open, M::Initialization, false, false},
        {EditClass::Open, M::View, true, true},
        {EditClass::Fixed, M::Configuration, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsReadOnly(c.kind, c.mode, c.access), c.readOnly)
            << static_cast<int>(c.kind) << " " << static_cast<int>(c.mode) << " " << c.access;
    }
}

// Typed texts of a page: what Load showed, with some replaced.
std::vector<std::string> Typed(const PageModel& page, int field, const std::string& text) {
    std::vector<std::string> texts = page.Shown();
    texts[static_cast<std::size_t>(page.IndexOf(field))] = text;
    return texts;
}

// N = 3: the Radon page shown for sensor 2 and edited stores into sensor 2, even when the
// window's active tab is another sensor by then; before its first load it stores nothing.
TEST(ParameterPages, ASensorPageStoresIntoTheSensorItWasLoadedFrom) {
    ParameterBlock block;
    block.SetField(0, master_field::kNSlaves, "3");
    for (int s = 1; s <= 3; ++s) block.SetField(s, sensor_field::kRnC, "1." + std::to_string(s));
    PageModel radon(SensorPageControls(SensorPage::Radon));
    const ParameterBlock before = block;
    radon.Store(block, {"x", "y", "z"});
    EXPECT_EQ(block, before);
    radon.Load(block, 2);
    EXPECT_EQ(radon.Shown()[static_cast<std::size_t>(radon.IndexOf(sensor_field::kRnC))], "1.2");
    radon.Store(block, Typed(radon, sensor_field::kRnC, "2.75"));
    EXPECT_EQ(block.Field(2, sensor_field::kRnC), "2.75");
    EXPECT_EQ(block.Field(1, sensor_field::kRnC), "1.1");
    EXPECT_EQ(block.Field(3, sensor_field::kRnC), "1.3");
    EXPECT_EQ(radon.IndexOf(sensor_field::kConfigSensor), -1);

    // CONFIG_SENSOR 513: bits 9 and 0, the second box from the right of the MSB row and the
    // rightmost of the LSB row.
    const ConfigurationRows rows = RowsOfWord("513");
    EXPECT_EQ(rows.msb, 1 << 6);
    EXPECT_EQ(rows.lsb, 1 << 7);
    EXPECT_EQ(SensorConfigurationBits()[6], "Unit (0: Bq/m3 or 1: Bq/L)");
    EXPECT_EQ(SensorConfigurationBits()[15], "Radon Counter");
}

// A page shown and hidden changes nothing, even where its conversion would not give the stored
// text back; what the user types goes through the conversion.
TEST(ParameterPages, OnlyWhatTheUserChangedIsStored) {
    ParameterBlock block;
    block.SetField(0, 10, "301");  // VMIN_BAT
    block.SetField(0, master_field::kCoefBatt, "0.02");
    block.SetField(0, master_field::kComments, "a;b");
    block.SetField(0, 20, "7");  // GPRS_HOUR
    const ParameterBlock before = block;

    PageModel measurements(MasterPageControls(MasterPage::Measurements));
    EXPECT_EQ(measurements.Load(block, 0)[1], "6.0");
    measurements.Store(block, measurements.Shown());
    PageModel comments(MasterPageControls(MasterPage::Comments));
    comments.Load(block, 0);
    comments.Store(block, comments.Shown());
    PageModel network(MasterPageControls(MasterPage::Network));
    // Shown with two digits, stored back as it was unless the user edits it.
    EXPECT_EQ(network.Load(block, 0)[static_cast<std::size_t>(network.IndexOf(20))], "07:00");
    network.Store(block, network.Shown());
    EXPECT_EQ(block, before);

    measurements.Store(block, Typed(measurements, 10, "5.5"));
    EXPECT_EQ(block.Field(0, 10), "275");
    // A new coefficient keeps the volts shown.
    measurements.Load(block, 0);
    measurements.Store(block, Typed(measurements, master_field::kCoefBatt, "0.05"));
    EXPECT_EQ(block.Field(0, 10), "110");
    EXPECT_EQ(block.Field(0, master_field::kCoefBatt), "0.05");

    comments.Store(block, Typed(comments, master_field::kComments, "a;b\r\nc"));
    EXPECT_EQ(block.Field(0, master_field::kComments), "a\tb\tc");
    EXPECT_EQ(comments.Load(block, 0)[0], "a\r\nb\r\nc");

    network.Store(block, Typed(network, 20, "25:00"));
    EXPECT_EQ(block.Field(0, 20), "25");  // the edit's own rule makes it "00:00" when left

    // A field that does not convert: the page refuses to show it and keeps what it had.
    block.SetField(0, 10, "lots");
    EXPECT_THROW(measurements.Load(block, 0), ConversionError);
    EXPECT_EQ(measurements.Unit(), 0);
}

}  // namespace
}  // namespace kvo
