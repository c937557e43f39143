/*
 * Builds the lists of controls for the master and sensor parameter pages and moves their texts
 * between the page and a ParameterBlock. A control names its field by number, and may carry its
 * own show and store functions where the page text differs from the stored text. PageModel::Load
 * fills one text per control and remembers them together with the unit; Store later compares the
 * edited texts with that memory and writes the fields whose text changed. Texts are matched to
 * controls by position, so the order of a list is part of its meaning for the functions and
 * cross-references that use positions.
 */
#include "params/parameter_pages.h"

#include "common/translatable.h"
#include "params/master_page_logic.h"

namespace kvo {

// Decides from the control's class first and looks at the mode only where the class leaves it
// open. A Restricted control can be edited with maintenance access or in Configuration mode; an
// Open one in every mode but View.
bool IsReadOnly(EditClass kind, ParametersMode mode, bool maintenanceAccess) {
    switch (kind) {
        case EditClass::Restricted:
            return !maintenanceAccess && mode != ParametersMode::Configuration;
        case EditClass::Open:
            return mode == ParametersMode::View;
        case EditClass::Fixed:
            return true;
    }
    // Reached only by a value that is none of the enumerators; such a control is treated as
    // read-only.
    return true;
}

// Collects the texts in a local list first, so an exception from a show function, or from Field
// for a unit outside 0..15, leaves the previous texts and unit in place. The returned reference
// points at the page's own memory, which the next successful load replaces.
const std::vector<std::string>& PageModel::Load(const ParameterBlock& block, int unit) {
    // Sized to the control list up front: a control without a field keeps an empty string in its
    // slot, which keeps text i belonging to control i.
    std::vector<std::string> shown(controls_.size());
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const PageControl& c = controls_[i];
        if (c.field < 0) continue;
        shown[i] = c.show ? c.show(block, unit) : block.Field(unit, c.field);
    }
    // Only a load that went through replaces what the page remembers.
    shown_ = std::move(shown);
    // Set together with the texts, after the last step that can fail, so Store writes to the same
    // unit the remembered texts came from.
    unit_ = unit;
    return shown_;
}

// Writes back only what differs from the last Load and returns the field numbers written, in
// control order. These are field numbers, not positions in the page. The remembered texts are not
// updated here, so a second call still compares with the last Load. The edit class is not
// consulted either: a Fixed control that has a field, such as Next Maintenance, is written too
// when its text differs.
std::vector<int> PageModel::Store(ParameterBlock& block,
                                  const std::vector<std::string>& texts) const {
    std::vector<int> written;
    // A negative unit or a list of another length returns before the block is touched. The length
    // check also keeps the indexing of both text lists below within bounds.
    if (unit_ < 0 || texts.size() != controls_.size()) return written;
    // The comparison is on the exact text, not the number it stands for: "1.0" against a shown "1"
    // counts as a change.
    auto changed = [&](std::size_t i) { return texts[i] != shown_[i]; };
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const PageControl& c = controls_[i];
        if (c.field < 0) continue;
        bool store = changed(i);
        // The entries of follows are positions in the control list, not field numbers. A change in
        // one of those controls forces this field to be stored although its own text stayed the
        // same.
        for (const int j : c.follows) store = store || changed(static_cast<std::size_t>(j));
        if (!store) continue;
        if (c.store) {
            // The function receives all texts of the page, not just its own, because a stored
            // value can depend on several controls.
            c.store(block, unit_, texts);
        } else {
            block.SetField(unit_, c.field, texts[i]);
        }
        written.push_back(c.field);
    }
    return written;
}

// Turns a field number into the control's position, taking the first match, or -1 when the page
// does not show the field. Probe values carry field -1 themselves, so pass only real field
// numbers.
int PageModel::IndexOf(int field) const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].field == field) return static_cast<int>(i);
    }
    return -1;
}

namespace {

// Sets up a control whose text is the field's text unchanged. Pages that need a conversion, a
// hint, a column or a dependency add it to the finished list by position.
PageControl Field(std::string group, std::string caption, ControlKind kind, int field,
                  EditClass editClass, int maxLength = 0) {
    PageControl c;
    c.group = std::move(group);
    c.caption = std::move(caption);
    c.kind = kind;
    c.field = field;
    c.editClass = editClass;
    c.maxLength = maxLength;
    return c;
}

// Makes a control for something the probe reports rather than a parameter. The field number -1
// makes Load and Store pass over it, and the Fixed class makes it read-only in every mode.
PageControl Value(std::string group, std::string caption, ProbeValue value) {
    PageControl c =
        Field(std::move(group), std::move(caption), ControlKind::Text, -1, EditClass::Fixed);
    c.value = value;
    return c;
}

constexpr auto R = EditClass::Restricted;
constexpr auto O = EditClass::Open;
constexpr auto F = EditClass::Fixed;

// The numbers in the master pages are indices into the field table of unit 0. Maintenance dates
// and interval are separate fields: 7 is the latest, 9 the interval and 8 the next one, which the
// user cannot edit.
std::vector<PageControl> MasterGeneral() {
    return {
        Field("", KVO_TR_NOOP("kvo::ParameterPage", "Probe Number"), ControlKind::Text, 0, R),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Probe "),
              KVO_TR_NOOP("kvo::ParameterPage", "Number Of Sensors"), ControlKind::Integer, 3, R),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Probe "),
              KVO_TR_NOOP("kvo::ParameterPage", "Probe Type"), ControlKind::Integer, 1, R),
        Value(KVO_TR_NOOP("kvo::ParameterPage", " Probe "),
              KVO_TR_NOOP("kvo::ParameterPage", "Soft Version"), ProbeValue::SoftVersion),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Maintenance "),
              KVO_TR_NOOP("kvo::ParameterPage", "Latest Maintenance"), ControlKind::Month, 7, R),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Maintenance "),
              KVO_TR_NOOP("kvo::ParameterPage", "Interval (years)"), ControlKind::Integer, 9, R, 1),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Maintenance "),
              KVO_TR_NOOP("kvo::ParameterPage", "Next Maintenance"), ControlKind::Month, 8, F),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " History "),
              KVO_TR_NOOP("kvo::ParameterPage", "Launched On"), ControlKind::Date, 5, F),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " History "), "", ControlKind::Time, 6, F),
        Value(KVO_TR_NOOP("kvo::ParameterPage", " History "),
              KVO_TR_NOOP("kvo::ParameterPage", "Number of measurements"),
              ProbeValue::InternalCount),
        Value(KVO_TR_NOOP("kvo::ParameterPage", " History "),
              KVO_TR_NOOP("kvo::ParameterPage", "Number of measurements (Optional memory)"),
              ProbeValue::ExternalCount),
    };
}

// The battery voltage at position 1 and the coefficient at position 2 belong together, and the
// code after the list refers to them by these positions. Inserting a control before them means
// changing c[1], texts[1], texts[2] and follows as well.
std::vector<PageControl> MasterMeasurements() {
    std::vector<PageControl> c = {
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Time parameters "),
              KVO_TR_NOOP("kvo::ParameterPage", "Measurement Period (mn)"), ControlKind::Integer,
              master_field::kPeriod, O),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Battery Measurement "),
              KVO_TR_NOOP("kvo::ParameterPage", "Minimum Battery Voltage (volts)"),
              ControlKind::Decimal, 10, R),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Battery Measurement "),
              KVO_TR_NOOP("kvo::ParameterPage", "Battery Coefficient"), ControlKind::Decimal,
              master_field::kCoefBatt, R),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Temperature Monitoring"),
              KVO_TR_NOOP("kvo::ParameterPage",
                          "Heating Temperature (\u00b0"
                          "C)"),
              ControlKind::Integer, 11, R),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Alarms "),
              KVO_TR_NOOP("kvo::ParameterPage", "Radon Threshold 1"), ControlKind::Integer, 13, R),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Alarms "),
              KVO_TR_NOOP("kvo::ParameterPage", "Radon Threshold 2"), ControlKind::Integer, 14, R),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Alarms "),
              KVO_TR_NOOP("kvo::ParameterPage", "Radon Threshold 3"), ControlKind::Integer, 15, R),
    };
    c[0].hint = KVO_TR_NOOP("kvo::ParameterPage", "Range : From 1 mn to 240 mn");
    // The voltage is shown in volts and stored in the probe's steps of the coefficient; a new
    // coefficient keeps the volts the page shows.
    c[1].show = [](const ParameterBlock& b, int unit) {
        // Uses the coefficient held in the block, so on loading the volts shown match the stored
        // pair of fields 10 and 21.
        return BatteryVoltageText(b.Field(unit, 10), b.Field(unit, master_field::kCoefBatt));
    };
    // Takes the coefficient from the page texts, not from the block: Store handles position 1
    // before position 2, so at this moment the block still holds the old coefficient.
    c[1].store = [](ParameterBlock& b, int unit, const std::vector<std::string>& texts) {
        b.SetField(unit, 10, StoredMinimumBattery(texts[1], texts[2]));
    };
    // Example: the user edits only the coefficient. Position 1 is unchanged but follows position
    // 2, so field 10 is recomputed from the same volts and the new coefficient, then field 21 is
    // stored, and Store returns 10, 21.
    c[1].follows = {2};
    return c;
}

// Captions such as "Login" and "Password" occur in several groups, so a control here is told apart
// by its group and field number, not by its caption. Positions 14 and 16 are used again after the
// list and must move with it.
std::vector<PageControl> MasterNetwork() {
    const std::string gprs = KVO_TR_NOOP("kvo::ParameterPage", " GPRS parameters "),
                      ftp = KVO_TR_NOOP("kvo::ParameterPage", " FTP parameters "),
                      smtp = KVO_TR_NOOP("kvo::ParameterPage", " SMTP parameters ");
    std::vector<PageControl> c = {
        Field(gprs, KVO_TR_NOOP("kvo::ParameterPage", "PIN Code"), ControlKind::Secret, 44, O, 4),
        Field(gprs, KVO_TR_NOOP("kvo::ParameterPage", "APN"), ControlKind::Text, 31, O, 32),
        Field(gprs, KVO_TR_NOOP("kvo::ParameterPage", "Login"), ControlKind::Text, 32, O, 32),
        Field(gprs, KVO_TR_NOOP("kvo::ParameterPage", "Password"), ControlKind::Secret, 33, O, 32),
        Field(ftp, KVO_TR_NOOP("kvo::ParameterPage", "IP Address"), ControlKind::Text, 34, O, 32),
        Field(ftp, KVO_TR_NOOP("kvo::ParameterPage", "Port Number"), ControlKind::Integer, 35, O,
              5),
        Field(ftp, KVO_TR_NOOP("kvo::ParameterPage", "Login"), ControlKind::Text, 36, O, 32),
        Field(ftp, KVO_TR_NOOP("kvo::ParameterPage", "Password"), ControlKind::Secret, 37, O, 32),
        Field(ftp, KVO_TR_NOOP("kvo::ParameterPage", "Directory Name"), ControlKind::Text, 42, O,
              32),
        Field(smtp, KVO_TR_NOOP("kvo::ParameterPage", "Name"), ControlKind::Text, 38, O, 32),
        Field(smtp, KVO_TR_NOOP("kvo::ParameterPage", "Port Number"), ControlKind::Integer, 39, O,
              5),
        Field(smtp, KVO_TR_NOOP("kvo::ParameterPage", "Login"), ControlKind::Text, 40, O, 32),
        Field(smtp, KVO_TR_NOOP("kvo::ParameterPage", "Password"), ControlKind::Secret, 41, O, 32),
        Field(smtp, KVO_TR_NOOP("kvo::ParameterPage", "Recipient Address"), ControlKind::Text, 43,
              O, 32),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Connection "),
              KVO_TR_NOOP("kvo::ParameterPage", "Connect to FTP at "), ControlKind::Hour, 20, O),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Connection "),
              KVO_TR_NOOP("kvo::ParameterPage", "Every"), ControlKind::Selector, 19, O),
        Field(KVO_TR_NOOP("kvo::ParameterPage", " Misc. "),
              KVO_TR_NOOP("kvo::ParameterPage", "Escape char"), ControlKind::Integer, 30, O, 3),
    };
    c[14].show = [](const ParameterBlock& b, int unit) {
        return ConnectionHourShown(b.Field(unit, 20));
    };
    // Only the first two characters go into the field, so "08:00" is stored as "08". A shorter
    // text is stored whole, and an empty one stays empty, since substr from position 0 accepts any
    // length.
    c[14].store = [](ParameterBlock& b, int unit, const std::vector<std::string>& texts) {
        b.SetField(unit, 20, texts[14].substr(0, 2));
    };
    c[16].hint = KVO_TR_NOOP(
        "kvo::ParameterPage",
        "Character to be sent before an End of Line sequence (CR-LF)\nDefault is character #13 "
        "(CR)");
    return c;
}

// The comment text passes through a conversion in both directions, so the block holds a different
// form from the one on the page. The two functions have to be kept as a pair.
std::vector<PageControl> MasterComments() {
    std::vector<PageControl> c = {
        Field("",
              KVO_TR_NOOP(
                  "kvo::ParameterPage",
                  "Any personal comments can be saved into the probe memory.\nNotice that it has "
                  "no influence on the functioning of the probe.\nMaximum 240 characters."),
              ControlKind::Comments, master_field::kComments, O, 240),
    };
    c[0].show = [](const ParameterBlock& b, int unit) {
        return CommentsShown(b.Field(unit, master_field::kComments));
    };
    c[0].store = [](ParameterBlock& b, int unit, const std::vector<std::string>& texts) {
        b.SetField(unit, master_field::kComments, CommentsStored(texts[0]));
    };
    return c;
}

}  // namespace

// Builds a fresh list on every call, so a caller may change its copy without affecting other
// pages.
std::vector<PageControl> MasterPageControls(MasterPage page) {
    switch (page) {
        case MasterPage::General:
            return MasterGeneral();
        case MasterPage::Measurements:
            return MasterMeasurements();
        case MasterPage::Configuration:
            return {Field("", KVO_TR_NOOP("kvo::ParameterPage", "Decimal Value"), ControlKind::Word,
                          master_field::kConfigProbe, R)};
        case MasterPage::Network:
            return MasterNetwork();
        case MasterPage::Comments:
            return MasterComments();
    }
    // Only a value outside the enumerators gets here and yields a page without controls.
    return {};
}

// The numbers here index the sensor field table, so the same number means another field than on a
// master page: 4 is the radon coefficient here but the measurement period there.
std::vector<PageControl> SensorPageControls(SensorPage page) {
    const auto D = ControlKind::Decimal;
    switch (page) {
        case SensorPage::General:
            return {
                Field("", KVO_TR_NOOP("kvo::ParameterPage", "Sensor Number"), ControlKind::Text, 0,
                      R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " Probe "),
                      KVO_TR_NOOP("kvo::ParameterPage", "Bus Address"), ControlKind::Integer, 3, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " Probe "),
                      KVO_TR_NOOP("kvo::ParameterPage", "Sensor Type"), ControlKind::Integer, 1, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " Probe "),
                      KVO_TR_NOOP("kvo::ParameterPage", "Soft Version"), ControlKind::Text, 30, R)};
        case SensorPage::Radon:
            return {Field(KVO_TR_NOOP("kvo::ParameterPage", " Background Noise "),
                          KVO_TR_NOOP("kvo::ParameterPage", "Background Noise"), D, 5, R),
                    Field(KVO_TR_NOOP("kvo::ParameterPage", " Background Noise "),
                          KVO_TR_NOOP("kvo::ParameterPage", "Background Noise Calculation Time"),
                          ControlKind::Integer, 6, R),
                    Field(KVO_TR_NOOP("kvo::ParameterPage", " Calculation "),
                          KVO_TR_NOOP("kvo::ParameterPage", " Radon Coefficient "), D, 4, R)};
        case SensorPage::Temperature:
            return {Field(KVO_TR_NOOP("kvo::ParameterPage", " Calculation "),
                          KVO_TR_NOOP("kvo::ParameterPage", "Coefficient = "), D, 21, R),
                    Field(KVO_TR_NOOP("kvo::ParameterPage", " Calibration "),
                          KVO_TR_NOOP("kvo::ParameterPage",
                                      "Offset (\u00b0"
                                      "C) = "),
                          D, 22, R)};
        case SensorPage::Humidity: {
            // Three columns: Beta and Gamma; a0, b0, c0; a1, b1.
            std::vector<PageControl> c = {
                Field(KVO_TR_NOOP("kvo::ParameterPage", " RH Calculation "),
                      KVO_TR_NOOP("kvo::ParameterPage", "Beta = "), D, 23, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " RH Calculation "),
                      KVO_TR_NOOP("kvo::ParameterPage", "Gamma = "), D, 24, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " RH Calculation "), "a0 = ", D, 25, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " RH Calculation "), "b0 = ", D, 26, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " RH Calculation "), "c0 = ", D, 27, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " RH Calculation "), "a1 = ", D, 28, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " RH Calculation "), "b1 = ", D, 29, R),
                Field(KVO_TR_NOOP("kvo::ParameterPage", " Pluviometer "),
                      KVO_TR_NOOP("kvo::ParameterPage", "Coefficient = "), D, 20, R)};
            // Positions 2..4 (a0, b0, c0) go to column 1 and 5..6 (a1, b1) to column 2. Beta,
            // Gamma and the pluviometer coefficient at position 7 keep the default column. The
            // bounds depend on the order of the list above.
            for (std::size_t i = 2; i < 7; ++i) c[i].column = i < 5 ? 1 : 2;
            return c;
        }
        case SensorPage::Pressure: {
            std::vector<PageControl> c;
            // The coefficients are added letter by letter, a0..a3, then b0..b3, then c0..c3, which
            // is also their order in the block.
            for (const char column : {'a', 'b', 'c'}) {
                for (int row = 0; row < 4; ++row) {
                    // Four fields per letter starting at 8: b2 gives 8 + 1 * 4 + 2 = 14, and the
                    // last one, c3, gives 8 + 2 * 4 + 3 = 19.
                    const int field = sensor_field::kPressA0 + (column - 'a') * 4 + row;
                    c.push_back(Field(KVO_TR_NOOP("kvo::ParameterPage", " Calculation "),
                                      std::string(1, column) + std::to_string(row) + " = ", D,
                                      field, R));
                    c.back().column = column - 'a';
                }
            }
            // Field 7 comes before the coefficients in the block but last on the page, at position
            // 12; control order and field order are independent.
            c.push_back(Field(KVO_TR_NOOP("kvo::ParameterPage", " Calibration "),
                              KVO_TR_NOOP("kvo::ParameterPage", "Pressure Offset (mBar)"),
                              ControlKind::Integer, sensor_field::kPressOffset, R));
            return c;
        }
        case SensorPage::Configuration:
            return {Field("", KVO_TR_NOOP("kvo::ParameterPage", "Decimal Value"), ControlKind::Word,
                          sensor_field::kConfigSensor, R)};
    }
    return {};
}

// Sixteen labels whose position carries the meaning, so the "Reserved" entry must stay to keep the
// others in place. The list is built on the first call and lives until the program ends, so the
// reference can be kept.
const std::vector<std::string>& MasterConfigurationBits() {
    static const std::vector<std::string> bits = {
        KVO_TR_NOOP("kvo::ParameterPage", "Reserved"),
        KVO_TR_NOOP("kvo::ParameterPage", "Auto-Delete Memory"),
        KVO_TR_NOOP("kvo::ParameterPage", "Remote Config via FTP"),
        KVO_TR_NOOP("kvo::ParameterPage", "Auto Send Results via FTP"),
        KVO_TR_NOOP("kvo::ParameterPage", "Heating"),
        KVO_TR_NOOP("kvo::ParameterPage", "Pump"),
        KVO_TR_NOOP("kvo::ParameterPage", "Alarm Signal Type"),
        KVO_TR_NOOP("kvo::ParameterPage", "Radon Alarm Radon #3"),
        KVO_TR_NOOP("kvo::ParameterPage", "Radon Alarm Radon #2"),
        KVO_TR_NOOP("kvo::ParameterPage", "Radon Alarm Radon #1"),
        KVO_TR_NOOP("kvo::ParameterPage", "GPRS"),
        KVO_TR_NOOP("kvo::ParameterPage", "RS232 Port"),
        KVO_TR_NOOP("kvo::ParameterPage", "USB Port"),
        KVO_TR_NOOP("kvo::ParameterPage", "Keyboard"),
        KVO_TR_NOOP("kvo::ParameterPage", "LCD Backlight"),
        KVO_TR_NOOP("kvo::ParameterPage", "LCD Screen"),
    };
    return bits;
}

// Same layout as the master list, also sixteen entries. "Reserved" occurs seven times, at
// positions 0..5 and 10, so an entry can be identified only by its position, not by searching for
// its text.
const std::vector<std::string>& SensorConfigurationBits() {
    static const std::vector<std::string> bits = {
        KVO_TR_NOOP("kvo::ParameterPage", "Reserved"),
        KVO_TR_NOOP("kvo::ParameterPage", "Reserved"),
        KVO_TR_NOOP("kvo::ParameterPage", "Reserved"),
        KVO_TR_NOOP("kvo::ParameterPage", "Reserved"),
        KVO_TR_NOOP("kvo::ParameterPage", "Reserved"),
        KVO_TR_NOOP("kvo::ParameterPage", "Reserved"),
        KVO_TR_NOOP("kvo::ParameterPage", "Unit (0: Bq/m3 or 1: Bq/L)"),
        KVO_TR_NOOP("kvo::ParameterPage", "Humidity Compensation"),
        KVO_TR_NOOP("kvo::ParameterPage", "Shock Sensor"),
        KVO_TR_NOOP("kvo::ParameterPage", "Humidity"),
        KVO_TR_NOOP("kvo::ParameterPage", "Reserved"),
        KVO_TR_NOOP("kvo::ParameterPage", "Battery"),
        KVO_TR_NOOP("kvo::ParameterPage", "Pressure"),
        KVO_TR_NOOP("kvo::ParameterPage", "Temperature"),
        KVO_TR_NOOP("kvo::ParameterPage", "Pluviometer"),
        KVO_TR_NOOP("kvo::ParameterPage", "Radon Counter"),
    };
    return bits;
}

}  // namespace kvo
