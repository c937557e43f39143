// The pages' shared rules without widgets: who may change what, and a sensor page storing into
// the sensor it was loaded from.
#include "params/parameter_pages.h"

#include <gtest/gtest.h>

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

// N = 3: the Radon page shown for sensor 2 and edited stores into sensor 2, even when the
// window's active tab is another sensor by then; before its first load it stores nothing.
TEST(ParameterPages, ASensorPageStoresIntoTheSensorItWasLoadedFrom) {
    ParameterBlock block;
    block.SetField(0, master_field::kNSlaves, "3");
    for (int s = 1; s <= 3; ++s) block.SetField(s, sensor_field::kRnC, "1." + std::to_string(s));
    FieldPage radon(SensorPageFields(SensorPage::Radon));
    const ParameterBlock before = block;
    radon.Store(block);
    EXPECT_EQ(block, before);
    radon.Load(block, 2);
    EXPECT_EQ(radon.Text(sensor_field::kRnC), "1.2");
    radon.Text(sensor_field::kRnC) = "2.75";
    radon.Store(block);  // the user has moved to sensor 3's tab meanwhile: no matter
    EXPECT_EQ(block.Field(2, sensor_field::kRnC), "2.75");
    EXPECT_EQ(block.Field(1, sensor_field::kRnC), "1.1");
    EXPECT_EQ(block.Field(3, sensor_field::kRnC), "1.3");
    EXPECT_THROW(radon.Text(sensor_field::kConfigSensor), std::out_of_range);

    // CONFIG_SENSOR 513: bits 9 and 0, the second box from the right of the MSB row and the
    // rightmost of the LSB row.
    const ConfigurationRows rows = RowsOfWord("513");
    EXPECT_EQ(rows.msb, 1 << 6);
    EXPECT_EQ(rows.lsb, 1 << 7);
}

}  // namespace
}  // namespace kvo
