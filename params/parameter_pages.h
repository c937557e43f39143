#pragma once
// What every page of the Parameters window is, without any widget: its controls (caption,
// kind, field, edit class), how each shows its field and stores it back, who may change what
// in which mode, and the rule that a page stores only what the user changed, into the unit it
// was loaded from. The page windows are built from these descriptions.

#include <functional>
#include <string>
#include <vector>

#include "common/translatable.h"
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

enum class ControlKind {
    Text,
    Integer,
    Decimal,   // shown as stored; not checked (a bad text fails where a formula reads it)
    Month,     // "mm/yyyy"
    Date,      // "dd/mm/yy"
    Time,      // "hh:nn"
    Hour,      // two digits and a fixed ":00"
    Secret,    // text shown masked (passwords, PIN code)
    Selector,  // the connection periods
    Word,      // a 16-bit configuration word: decimal edit and two rows of eight boxes
    Comments,  // several lines
};

// Values a page shows that are not fields: what the last probe read reported.
enum class ProbeValue { None, SoftVersion, InternalCount, ExternalCount };

struct PageControl {
    std::string group;    // the frame it sits in; empty for none
    std::string caption;  // its label
    ControlKind kind = ControlKind::Text;
    int field = -1;  // -1: a probe value, never stored
    EditClass editClass = EditClass::Restricted;
    int maxLength = 0;  // 0: no limit
    std::string hint;
    int column = 0;  // side by side within its group (the coefficient tables)
    ProbeValue value = ProbeValue::None;
    // The shown text of the field (default: the text itself). May throw ConversionError.
    std::function<std::string(const ParameterBlock& block, int unit)> show;
    // Stores the control back (default: its text into its field); `texts` are all the page's.
    std::function<void(ParameterBlock& block, int unit, const std::vector<std::string>& texts)>
        store;
    // Indices of other controls whose change stores this one too.
    std::vector<int> follows;
};

// A page's controls with the texts shown by the last Load. Store writes only the controls whose
// text changed since (and those that follow one that did): a page merely viewed changes
// nothing, and a conversion is never applied to a value the user did not touch.
class PageModel {
  public:
    explicit PageModel(std::vector<PageControl> controls) : controls_(std::move(controls)) {}
    const std::vector<PageControl>& Controls() const { return controls_; }
    // The shown texts of unit `unit` (probe values empty). Throws ConversionError.
    const std::vector<std::string>& Load(const ParameterBlock& block, int unit);
    // Nothing before the first Load; after it, always into the unit loaded from. Returns the
    // fields written (of unit Unit()).
    std::vector<int> Store(ParameterBlock& block, const std::vector<std::string>& texts) const;
    int Unit() const { return unit_; }
    const std::vector<std::string>& Shown() const { return shown_; }
    // The index of the control of `field`; -1 when the page has none.
    int IndexOf(int field) const;

  private:
    std::vector<PageControl> controls_;
    std::vector<std::string> shown_;
    int unit_ = -1;
};

enum class MasterPage { General, Measurements, Configuration, Network, Comments };
// Page names in the order of the lists: KVO_TR_NOOP("kvo::ParameterPage", "General"),
// KVO_TR_NOOP("kvo::ParameterPage", "Measurement"), ... / KVO_TR_NOOP("kvo::ParameterPage",
// "General"), KVO_TR_NOOP("kvo::ParameterPage", "Radon"), ...
inline constexpr const char* kMasterPageNames[] = {
    KVO_TR_NOOP("kvo::ParameterPage", "General"), KVO_TR_NOOP("kvo::ParameterPage", "Measurement"),
    KVO_TR_NOOP("kvo::ParameterPage", "Configuration"),
    KVO_TR_NOOP("kvo::ParameterPage", "Network"), KVO_TR_NOOP("kvo::ParameterPage", "Comments")};
inline constexpr const char* kSensorPageNames[] = {
    KVO_TR_NOOP("kvo::ParameterPage", "General"),
    KVO_TR_NOOP("kvo::ParameterPage", "Radon"),
    KVO_TR_NOOP("kvo::ParameterPage", "Temperature"),
    KVO_TR_NOOP("kvo::ParameterPage", "Humidity"),
    KVO_TR_NOOP("kvo::ParameterPage", "Pressure"),
    KVO_TR_NOOP("kvo::ParameterPage", "Configuration")};
std::vector<PageControl> MasterPageControls(MasterPage page);

// The six pages of a sensor tab: every control restricted; the configuration word has no
// forcing rule.
enum class SensorPage { General, Radon, Temperature, Humidity, Pressure, Configuration };
std::vector<PageControl> SensorPageControls(SensorPage page);

// The names of the bits of a configuration word, b15 first.
const std::vector<std::string>& MasterConfigurationBits();
const std::vector<std::string>& SensorConfigurationBits();

}  // namespace kvo
