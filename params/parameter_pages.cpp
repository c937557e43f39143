#include "params/parameter_pages.h"

#include <algorithm>
#include <stdexcept>

namespace kvo {

bool IsReadOnly(EditClass kind, ParametersMode mode, bool maintenanceAccess) {
    switch (kind) {
        case EditClass::Restricted:
            return !maintenanceAccess && mode != ParametersMode::Configuration;
        case EditClass::Open:
            return mode == ParametersMode::View;
        case EditClass::Fixed:
            return true;
    }
    return true;
}

void FieldPage::Load(const ParameterBlock& block, int unit) {
    unit_ = unit;
    for (std::size_t i = 0; i < fields_.size(); ++i) texts_[i] = block.Field(unit, fields_[i]);
}

void FieldPage::Store(ParameterBlock& block) const {
    if (unit_ < 0) return;
    for (std::size_t i = 0; i < fields_.size(); ++i) block.SetField(unit_, fields_[i], texts_[i]);
}

std::string& FieldPage::Text(int index) {
    const auto at = std::find(fields_.begin(), fields_.end(), index);
    if (at == fields_.end()) throw std::out_of_range("field not on this page");
    return texts_[static_cast<std::size_t>(at - fields_.begin())];
}

std::vector<int> SensorPageFields(SensorPage page) {
    switch (page) {
        case SensorPage::General:
            return {0, 3, 1, 30};  // #SENSOR, ADDRESS_SENSOR, TYPE_SENSOR, SENSOR_SOFT_VERSION
        case SensorPage::Radon:
            return {5, 6, 4};  // RN_BCKG_SENSOR, RN_BCKG_TIME_SENSOR, RN_C_SENSOR
        case SensorPage::Temperature:
            return {21, 22};  // TEMP_COEF_SENSOR, TEMP_OFFSET_SENSOR
        case SensorPage::Humidity:
            return {23, 24, 25, 26, 27, 28, 29, 20};  // HUM_COEF_* and PLUV_SENSOR
        case SensorPage::Pressure:
            return {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 7};  // PRESS_A0..C3, offset
        case SensorPage::Configuration:
            return {2};  // CONFIG_SENSOR
    }
    return {};
}

}  // namespace kvo
