#pragma once
// The probe's parameter block: 16 units (0 = master, 1..15 = sensors) of 64 text fields, the
// fixed key and label of every field, and its storage in "kvo.ini" and parameter files.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kvo {

inline constexpr int kUnitCount = 16;  // master + 15 sensors
inline constexpr int kMaxSensors = 15;
inline constexpr int kFieldCount = 64;

// Field indices other modules use by name.
namespace master_field {
inline constexpr int kProbeNumber = 0;      // "#PROBE"
inline constexpr int kConfigProbe = 2;      // "CONFIG_PROBE"
inline constexpr int kNSlaves = 3;          // "N_SLAVES"
inline constexpr int kPeriod = 4;           // "PERIOD"
inline constexpr int kLaunchDate = 5;       // "LAUNCH_DATE"
inline constexpr int kLaunchTime = 6;       // "LAUNCH_TIME"
inline constexpr int kLastMaintenance = 7;  // "LAST_MAINT", "mm/yyyy"
inline constexpr int kNextMaintenance = 8;  // "NEXT_MAINT", "mm/yyyy"
inline constexpr int kCoefBatt = 21;        // "COEF_BATT"
inline constexpr int kComments = 63;        // "COMMENTS"
}  // namespace master_field

namespace sensor_field {
inline constexpr int kConfigSensor = 2;  // "CONFIG_SENSOR"
inline constexpr int kRnC = 4;           // "RN_C_SENSOR"
inline constexpr int kRnBckg = 5;        // "RN_BCKG_SENSOR"
inline constexpr int kPressOffset = 7;   // "PRESS_OFFSET_SENSOR"
inline constexpr int kPressA0 = 8;       // A0..A3, B0..B3, C0..C3 follow at 8..19
}  // namespace sensor_field

using KeyTable = std::array<std::string_view, kFieldCount>;
using LabelTable = std::array<std::string, kFieldCount>;

const KeyTable& MasterKeys();
const KeyTable& SensorKeys();
// Key of field `index` of `unit` (master table for unit 0, sensor table otherwise).
std::string_view KeyOf(int unit, int index);
bool IsReserved(int unit, int index);

// Built-in English labels; every label ends with one TAB.
const LabelTable& DefaultMasterLabels();
const LabelTable& DefaultSensorLabels();

// The labels of the current language; replaced as a whole when the language is chosen.
struct FieldLabels {
    LabelTable master = DefaultMasterLabels();
    LabelTable sensor = DefaultSensorLabels();
    const std::string& Of(int unit, int index) const {
        return unit == 0 ? master[static_cast<std::size_t>(index)]
                         : sensor[static_cast<std::size_t>(index)];
    }
};

class ParameterBlock {
  public:
    using Unit = std::array<std::string, kFieldCount>;

    ParameterBlock();  // every field empty

    const std::string& Field(int unit, int index) const { return units_.at(unit).at(index); }
    void SetField(int unit, int index, std::string value) {
        units_.at(unit).at(index) = std::move(value);
    }
    const Unit& UnitFields(int unit) const { return units_.at(unit); }

    // N, the number of sensors in use: `N_SLAVES` as a decimal integer. Throws
    // ConversionError for a text that is not an integer and Error for a value outside 0..15.
    int SensorCount() const;

    // Every field of all 16 units from "kvo.ini" ("0" for a missing entry).
    void LoadParameters(const std::filesystem::path& iniPath);
    // Every non-reserved field into "kvo.ini", keeping the file's other sections and entries.
    void SaveParameters(const std::filesystem::path& iniPath) const;
    // Parameter files: all 1024 fields, reserved ones included. Saving updates an existing
    // file in place and keeps what the program does not write. Loading throws IoError for a
    // missing or unreadable file and Error for one without a [Master] section.
    void LoadParameterFile(const std::filesystem::path& path);
    void SaveParameterFile(const std::filesystem::path& path) const;

    // Field text for the probe links: "KEY;value;" for the master, "KEYs;value;" for sensor s;
    // ";", CR and LF in the value become TAB so that the framing holds.
    std::string LinkFieldText(int unit, int index) const;

    friend bool operator==(const ParameterBlock& a, const ParameterBlock& b) {
        return a.units_ == b.units_;
    }

  private:
    std::array<Unit, kUnitCount> units_;
};

// A field value as written into framed text (probe links, data file headers): ";", CR and LF
// become TAB.
std::string SafeFieldText(std::string_view value);

// Section of `unit` in "kvo.ini" and parameter files: "Master", "Sensor1".."Sensor15".
std::string SectionName(int unit);

// Copy of the block taken after a header write, compared with the block read back.
class ParameterSnapshot {
  public:
    // Copies units 0..N (N of `block` at this moment), all 64 fields each.
    void TakeSnapshot(const ParameterBlock& block);
    // True when fields 0..63 of units 0..M (M = the snapshot's N) are equal, text for text.
    bool MatchesSnapshot(const ParameterBlock& block) const;
    // The first field (unit, index) of units 0..M where `block` differs; nullopt when it
    // matches.
    std::optional<std::pair<int, int>> FirstDifference(const ParameterBlock& block) const;
    const ParameterBlock& Data() const { return data_; }

  private:
    ParameterBlock data_;
};

}  // namespace kvo
