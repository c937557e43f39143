#include "params/parameter_block.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"

namespace kvo {

namespace {

constexpr std::string_view kReserved = "RESERVED";

KeyTable BuildMasterKeys() {
    KeyTable k{};
    k.fill(kReserved);
    const std::pair<int, std::string_view> named[] = {
        {0, "#PROBE"},          {1, "PROBE_TYPE"},      {2, "CONFIG_PROBE"},
        {3, "N_SLAVES"},        {4, "PERIOD"},          {5, "LAUNCH_DATE"},
        {6, "LAUNCH_TIME"},     {7, "LAST_MAINT"},      {8, "NEXT_MAINT"},
        {9, "INT_MAINT"},       {10, "VMIN_BAT"},       {11, "HEAT_DEG_TEMP"},
        {12, "HEAT_RAW_TEMP"},  {13, "RADON_BQ_ALM1"},  {14, "RADON_BQ_ALM2"},
        {15, "RADON_BQ_ALM3"},  {16, "RADON_RAW_ALM1"}, {17, "RADON_RAW_ALM2"},
        {18, "RADON_RAW_ALM3"}, {19, "GPRS_PERIOD"},    {20, "GPRS_HOUR"},
        {21, "COEF_BATT"},      {30, "FTP_ESC"},        {31, "GPRS_APN"},
        {32, "GPRS_LOGIN"},     {33, "GPRS_PASSWORD"},  {34, "FTP_IP"},
        {35, "FTP_PORT"},       {36, "FTP_LOGIN"},      {37, "FTP_PASSWORD"},
        {38, "SMTP_IP"},        {39, "SMTP_PORT"},      {40, "SMTP_LOGIN"},
        {41, "SMTP_PASSWORD"},  {42, "FTP_DIRECTORY"},  {43, "EMAIL_ADDRESS"},
        {44, "PIN_CODE"},       {63, "COMMENTS"},
    };
    for (const auto& [i, key] : named) k[static_cast<std::size_t>(i)] = key;
    return k;
}

KeyTable BuildSensorKeys() {
    KeyTable k{};
    k.fill(kReserved);
    const std::pair<int, std::string_view> named[] = {
        {0, "#SENSOR"},
        {1, "TYPE_SENSOR"},
        {2, "CONFIG_SENSOR"},
        {3, "ADDRESS_SENSOR"},
        {4, "RN_C_SENSOR"},
        {5, "RN_BCKG_SENSOR"},
        {6, "RN_BCKG_TIME_SENSOR"},
        {7, "PRESS_OFFSET_SENSOR"},
        {8, "PRESS_A0_SENSOR"},
        {9, "PRESS_A1_SENSOR"},
        {10, "PRESS_A2_SENSOR"},
        {11, "PRESS_A3_SENSOR"},
        {12, "PRESS_B0_SENSOR"},
        {13, "PRESS_B1_SENSOR"},
        {14, "PRESS_B2_SENSOR"},
        {15, "PRESS_B3_SENSOR"},
        {16, "PRESS_C0_SENSOR"},
        {17, "PRESS_C1_SENSOR"},
        {18, "PRESS_C2_SENSOR"},
        {19, "PRESS_C3_SENSOR"},
        {20, "PLUV_SENSOR"},
        {21, "TEMP_COEF_SENSOR"},
        {22, "TEMP_OFFSET_SENSOR"},
        {23, "HUM_COEF_A1_SENSOR"},
        {24, "HUM_COEF_B1_SENSOR"},
        {25, "HUM_COEF_A2_SENSOR"},
        {26, "HUM_COEF_B2_SENSOR"},
        {27, "HUM_COEF_C2_SENSOR"},
        {28, "HUM_COEF_A3_SENSOR"},
        {29, "HUM_COEF_B3_SENSOR"},
        {30, "SENSOR_SOFT_VERSION"},
    };
    for (const auto& [i, key] : named) k[static_cast<std::size_t>(i)] = key;
    return k;
}

// Label texts are Windows-1252 bytes ("\xB0" is the degree sign).
LabelTable BuildMasterLabels() {
    LabelTable l{};
    l.fill("<Reserved>");
    const std::pair<int, const char*> named[] = {
        {0, "Probe Number"},
        {1, "Probe Type"},
        {2, "Probe Configuration"},
        {3, "Number of Sensors"},
        {4, "Measurement Period (mn)"},
        {5, "Launch Date"},
        {6, "Launch Hour"},
        {7, "Latest Maintenance"},
        {8, "Next Maintenance"},
        {9, "Interval Between Maintenances (years)"},
        {10, "Minimum Battery Voltage (V)"},
        {11,
         "Heating Temperature (\xB0"
         "C)"},
        {12, "Heating Temperature (Raw)"},
        {13, "Radon Threshold #1 (Bq/m3)"},
        {14, "Radon Threshold #2 (Bq/m3)"},
        {15, "Radon Threshold #3 (Bq/m3)"},
        {16, "Radon Threshold #1 (Raw)"},
        {17, "Radon Threshold #2 (Raw)"},
        {18, "Radon Threshold #3 (Raw)"},
        {19, "GSM Activation Time"},
        {20, "GSM Extinction Time"},
        {21, "Battery Coefficient"},
        {30, "FTP Escape character"},
        {31, "GPRS Connexion APN"},
        {32, "GPRS Connexion Login"},
        {33, "GPRS Connexion Password"},
        {34, "FTP IP Address"},
        {35, "FTP Port Number"},
        {36, "FTP Login"},
        {37, "FTP Password"},
        {38, "SMTP IP Address"},
        {39, "SMTP Port Number"},
        {40, "SMTP Login"},
        {41, "SMTP Password"},
        {42, "FTP Directory"},
        {43, "Recipient E-Mail address"},
        {44, "SIM Card PIN Code"},
        {63, "Comments"},
    };
    for (const auto& [i, text] : named) l[static_cast<std::size_t>(i)] = text;
    for (auto& label : l) label += '\t';
    return l;
}

LabelTable BuildSensorLabels() {
    LabelTable l{};
    l.fill("<Reserved>");
    const std::pair<int, const char*> named[] = {
        {0, "Sensor Number"},
        {1, "Sensor Type"},
        {2, "Sensor Configuration"},
        {3, "Bus Address"},
        {4, "Radon Coefficient"},
        {5, "Background Noise"},
        {6, "Background Noise Calculation Time"},
        {7, "Pressure Offset (mBar)"},
        {8, "Pressure Coefficient A0"},
        {9, "Pressure Coefficient A1"},
        {10, "Pressure Coefficient A2"},
        {11, "Pressure Coefficient A3"},
        {12, "Pressure Coefficient B0"},
        {13, "Pressure Coefficient B1"},
        {14, "Pressure Coefficient B2"},
        {15, "Pressure Coefficient B3"},
        {16, "Pressure Coefficient C0"},
        {17, "Pressure Coefficient C1"},
        {18, "Pressure Coefficient C2"},
        {19, "Pressure Coefficient C3"},
        {20, "Pluviometer Coefficient"},
        {21, "Temperature Coefficient"},
        {22,
         "Temperature Offset (\xB0"
         "C)"},
        {23, "Humidity Coefficient Beta"},
        {24, "Humidity Coefficient Gamma"},
        {25, "Humidity Coefficient A0"},
        {26, "Humidity Coefficient B0"},
        {27, "Humidity Coefficient C0"},
        {28, "Humidity Coefficient A1"},
        {29, "Humidity Coefficient B1"},
        {30, "Sensor Soft Version"},
    };
    for (const auto& [i, text] : named) l[static_cast<std::size_t>(i)] = text;
    for (auto& label : l) label += '\t';
    return l;
}

constexpr std::string_view kMissingEntry = "0";

void LoadUnits(ParameterBlock& block, const IniDocument& doc) {
    for (int u = 0; u < kUnitCount; ++u) {
        const std::string section = SectionName(u);
        for (int i = 0; i < kFieldCount; ++i) {
            block.SetField(u, i, doc.ReadString(section, std::to_string(i + 1), kMissingEntry));
        }
    }
}

void StoreUnits(const ParameterBlock& block, IniDocument& doc, bool includeReserved) {
    for (int u = 0; u < kUnitCount; ++u) {
        const std::string section = SectionName(u);
        for (int i = 0; i < kFieldCount; ++i) {
            if (!includeReserved && IsReserved(u, i)) continue;
            doc.WriteString(section, std::to_string(i + 1), block.Field(u, i));
        }
    }
}

}  // namespace

const KeyTable& MasterKeys() {
    static const KeyTable keys = BuildMasterKeys();
    return keys;
}

const KeyTable& SensorKeys() {
    static const KeyTable keys = BuildSensorKeys();
    return keys;
}

std::string_view KeyOf(int unit, int index) {
    return (unit == 0 ? MasterKeys() : SensorKeys()).at(static_cast<std::size_t>(index));
}

bool IsReserved(int unit, int index) {
    return KeyOf(unit, index) == kReserved;
}

const LabelTable& DefaultMasterLabels() {
    static const LabelTable labels = BuildMasterLabels();
    return labels;
}

const LabelTable& DefaultSensorLabels() {
    static const LabelTable labels = BuildSensorLabels();
    return labels;
}

std::string SectionName(int unit) {
    return unit == 0 ? std::string("Master") : "Sensor" + std::to_string(unit);
}

// Out of line on purpose: some compilers choke on evaluating 1024 strings as a constant.
ParameterBlock::ParameterBlock() = default;

int ParameterBlock::SensorCount() const {
    const std::string& text = Field(0, master_field::kNSlaves);
    const std::int64_t n = ParseInteger(text);
    if (n < 0 || n > kMaxSensors) {
        throw Error("Number of sensors (N_SLAVES) '" + text + "' is outside 0 to 15");
    }
    return static_cast<int>(n);
}

void ParameterBlock::LoadParameters(const std::filesystem::path& iniPath) {
    LoadUnits(*this, IniDocument::Load(iniPath));
}

void ParameterBlock::SaveParameters(const std::filesystem::path& iniPath) const {
    IniDocument doc = IniDocument::LoadForUpdate(iniPath);
    StoreUnits(*this, doc, /*includeReserved=*/false);
    doc.Save(iniPath);
}

void ParameterBlock::LoadParameterFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        throw IoError("Cannot open parameter file " + path.string() + ": no such file");
    }
    const IniDocument doc = IniDocument::Load(path);
    // A parameter file that holds nothing of a block would be read as all zeros.
    if (!doc.HasSection(SectionName(0))) {
        throw Error("File " + path.string() +
                    " is not a parameter file: it has no [Master] section");
    }
    LoadUnits(*this, doc);
}

void ParameterBlock::SaveParameterFile(const std::filesystem::path& path) const {
    IniDocument doc = IniDocument::LoadForUpdate(path);
    StoreUnits(*this, doc, /*includeReserved=*/true);
    doc.Save(path);
}

std::string SafeFieldText(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c == ';' || c == '\r' || c == '\n') c = '\t';
    }
    return out;
}

std::string ParameterBlock::LinkFieldText(int unit, int index) const {
    std::string text(KeyOf(unit, index));
    if (unit > 0) text += std::to_string(unit);
    text += ';';
    text += SafeFieldText(Field(unit, index));
    text += ';';
    return text;
}

void ParameterSnapshot::TakeSnapshot(const ParameterBlock& block) {
    const int n = block.SensorCount();
    data_ = ParameterBlock();
    for (int u = 0; u <= n; ++u) {
        for (int i = 0; i < kFieldCount; ++i) data_.SetField(u, i, block.Field(u, i));
    }
}

bool ParameterSnapshot::MatchesSnapshot(const ParameterBlock& block) const {
    return !FirstDifference(block).has_value();
}

std::optional<std::pair<int, int>> ParameterSnapshot::FirstDifference(
    const ParameterBlock& block) const {
    const int m = data_.SensorCount();
    for (int u = 0; u <= m; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (data_.Field(u, i) != block.Field(u, i)) return std::pair{u, i};
        }
    }
    return std::nullopt;
}

}  // namespace kvo
