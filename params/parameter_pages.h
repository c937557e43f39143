#pragma once
// What every page of the Parameters window shares, without any widget: which controls may be
// changed in which mode, and a page's fields of one unit as texts, stored back into the unit
// they were loaded from.

#include <string>
#include <vector>

#include "params/parameter_block.h"

namespace kvo {

enum class ParametersMode { Configuration, Initialization, View };

// The three classes of controls of the pages.
enum class EditClass {
    Restricted,  // read-only without maintenance access, unless in the Configuration mode
    Open,        // read-only in the View mode only
    Fixed,       // always read-only
};
bool IsReadOnly(EditClass kind, ParametersMode mode, bool maintenanceAccess);

// A page's fields of one unit as texts. Load remembers the unit; Store writes into that unit,
// whatever tab is active meanwhile (one page object serves every sensor).
class FieldPage {
  public:
    explicit FieldPage(std::vector<int> fields)
        : fields_(std::move(fields)), texts_(fields_.size()) {}
    void Load(const ParameterBlock& block, int unit);
    // Nothing before the first Load.
    void Store(ParameterBlock& block) const;
    int Unit() const { return unit_; }
    const std::vector<int>& Fields() const { return fields_; }
    // The text of field `index` (one of Fields()); throws std::out_of_range for another.
    std::string& Text(int index);

  private:
    std::vector<int> fields_;
    std::vector<std::string> texts_;
    int unit_ = -1;
};

// The six pages of a sensor tab and the sensor fields each one edits (every control
// restricted); the configuration word goes through the rows of master_page_logic.h, without
// the master's bit-15 rule.
enum class SensorPage { General, Radon, Temperature, Humidity, Pressure, Configuration };
std::vector<int> SensorPageFields(SensorPage page);

}  // namespace kvo
