/*
 * Holds the probe's parameters as a table of texts by unit and field index, unit 0 being the
 * master and the others sensors. Static key and label tables give each index its name, and these
 * indexes also decide the entry numbers in the INI files. Loading fills the table through
 * LoadUnits, saving writes it through StoreUnits, and LinkFieldText forms the text of a single
 * field with its key. ParameterSnapshot copies the units in use so that a later block can be
 * compared with them.
 */
#include "params/parameter_block.h"

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/translatable.h"

namespace kvo {

namespace {

// Marks an index without a field of its own. IsReserved recognises it by this text, so no real
// field may use it as its key.
constexpr std::string_view kReserved = "RESERVED";

// Indexes not listed, 22 to 29 and 45 to 62, keep the reserved key. The position is what counts:
// RuleOf, the labels and the files all use the same index.
KeyTable BuildMasterKeys() {
    KeyTable k{};
    // Must come before the named keys are written, or it would wipe them.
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

// The keys carry no sensor number, since one table serves every sensor; LinkFieldText and
// FieldDisplayName append the unit. Indexes from 31 on stay reserved.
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

// Label texts are Windows-1252 bytes ("\xB0" is the degree
// sign).
LabelTable BuildMasterLabels() {
    LabelTable l{};
    // Reserved fields get a label too, so a lookup at any index of the table finds a text.
    l.fill(KVO_TR_NOOP("kvo::ParameterLabels", "<Reserved>"));
    // Each index must match the one in BuildMasterKeys, or a message would pair a label with
    // another field's key. The label with the degree sign is split in two literals because the "C"
    // after \xB0 is a hex digit and would be taken into the escape.
    const std::pair<int, const char*> named[] = {
        {0, KVO_TR_NOOP("kvo::ParameterLabels", "Probe Number")},
        {1, KVO_TR_NOOP("kvo::ParameterLabels", "Probe Type")},
        {2, KVO_TR_NOOP("kvo::ParameterLabels", "Probe Configuration")},
        {3, KVO_TR_NOOP("kvo::ParameterLabels", "Number of Sensors")},
        {4, KVO_TR_NOOP("kvo::ParameterLabels", "Measurement Period (mn)")},
        {5, KVO_TR_NOOP("kvo::ParameterLabels", "Launch Date")},
        {6, KVO_TR_NOOP("kvo::ParameterLabels", "Launch Hour")},
        {7, KVO_TR_NOOP("kvo::ParameterLabels", "Latest Maintenance")},
        {8, KVO_TR_NOOP("kvo::ParameterLabels", "Next Maintenance")},
        {9, KVO_TR_NOOP("kvo::ParameterLabels", "Interval Between Maintenances (years)")},
        {10, KVO_TR_NOOP("kvo::ParameterLabels", "Minimum Battery Voltage (V)")},
        {11, KVO_TR_NOOP("kvo::ParameterLabels",
                         "Heating Temperature (\xB0"
                         "C)")},
        {12, KVO_TR_NOOP("kvo::ParameterLabels", "Heating Temperature (Raw)")},
        {13, KVO_TR_NOOP("kvo::ParameterLabels", "Radon Threshold #1 (Bq/m3)")},
        {14, KVO_TR_NOOP("kvo::ParameterLabels", "Radon Threshold #2 (Bq/m3)")},
        {15, KVO_TR_NOOP("kvo::ParameterLabels", "Radon Threshold #3 (Bq/m3)")},
        {16, KVO_TR_NOOP("kvo::ParameterLabels", "Radon Threshold #1 (Raw)")},
        {17, KVO_TR_NOOP("kvo::ParameterLabels", "Radon Threshold #2 (Raw)")},
        {18, KVO_TR_NOOP("kvo::ParameterLabels", "Radon Threshold #3 (Raw)")},
        {19, KVO_TR_NOOP("kvo::ParameterLabels", "GSM Activation Time")},
        {20, KVO_TR_NOOP("kvo::ParameterLabels", "GSM Extinction Time")},
        {21, KVO_TR_NOOP("kvo::ParameterLabels", "Battery Coefficient")},
        {30, KVO_TR_NOOP("kvo::ParameterLabels", "FTP Escape character")},
        {31, KVO_TR_NOOP("kvo::ParameterLabels", "GPRS Connexion APN")},
        {32, KVO_TR_NOOP("kvo::ParameterLabels", "GPRS Connexion Login")},
        {33, KVO_TR_NOOP("kvo::ParameterLabels", "GPRS Connexion Password")},
        {34, KVO_TR_NOOP("kvo::ParameterLabels", "FTP IP Address")},
        {35, KVO_TR_NOOP("kvo::ParameterLabels", "FTP Port Number")},
        {36, KVO_TR_NOOP("kvo::ParameterLabels", "FTP Login")},
        {37, KVO_TR_NOOP("kvo::ParameterLabels", "FTP Password")},
        {38, KVO_TR_NOOP("kvo::ParameterLabels", "SMTP IP Address")},
        {39, KVO_TR_NOOP("kvo::ParameterLabels", "SMTP Port Number")},
        {40, KVO_TR_NOOP("kvo::ParameterLabels", "SMTP Login")},
        {41, KVO_TR_NOOP("kvo::ParameterLabels", "SMTP Password")},
        {42, KVO_TR_NOOP("kvo::ParameterLabels", "FTP Directory")},
        {43, KVO_TR_NOOP("kvo::ParameterLabels", "Recipient E-Mail address")},
        {44, KVO_TR_NOOP("kvo::ParameterLabels", "SIM Card PIN Code")},
        {63, KVO_TR_NOOP("kvo::ParameterLabels", "Comments")},
    };
    for (const auto& [i, text] : named) l[static_cast<std::size_t>(i)] = text;
    // Runs after the named labels are in place, because assigning one later would lose its TAB.
    // FieldDisplayName strips the TAB again for messages.
    for (auto& label : l) label += '\t';
    return l;
}

// Parallel to BuildSensorKeys index by index, with the same TAB at the end of each label and the
// same split after the degree sign.
LabelTable BuildSensorLabels() {
    LabelTable l{};
    l.fill(KVO_TR_NOOP("kvo::ParameterLabels", "<Reserved>"));
    const std::pair<int, const char*> named[] = {
        {0, KVO_TR_NOOP("kvo::ParameterLabels", "Sensor Number")},
        {1, KVO_TR_NOOP("kvo::ParameterLabels", "Sensor Type")},
        {2, KVO_TR_NOOP("kvo::ParameterLabels", "Sensor Configuration")},
        {3, KVO_TR_NOOP("kvo::ParameterLabels", "Bus Address")},
        {4, KVO_TR_NOOP("kvo::ParameterLabels", "Radon Coefficient")},
        {5, KVO_TR_NOOP("kvo::ParameterLabels", "Background Noise")},
        {6, KVO_TR_NOOP("kvo::ParameterLabels", "Background Noise Calculation Time")},
        {7, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Offset (mBar)")},
        {8, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient A0")},
        {9, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient A1")},
        {10, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient A2")},
        {11, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient A3")},
        {12, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient B0")},
        {13, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient B1")},
        {14, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient B2")},
        {15, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient B3")},
        {16, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient C0")},
        {17, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient C1")},
        {18, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient C2")},
        {19, KVO_TR_NOOP("kvo::ParameterLabels", "Pressure Coefficient C3")},
        {20, KVO_TR_NOOP("kvo::ParameterLabels", "Pluviometer Coefficient")},
        {21, KVO_TR_NOOP("kvo::ParameterLabels", "Temperature Coefficient")},
        {22, KVO_TR_NOOP("kvo::ParameterLabels",
                         "Temperature Offset (\xB0"
                         "C)")},
        {23, KVO_TR_NOOP("kvo::ParameterLabels", "Humidity Coefficient Beta")},
        {24, KVO_TR_NOOP("kvo::ParameterLabels", "Humidity Coefficient Gamma")},
        {25, KVO_TR_NOOP("kvo::ParameterLabels", "Humidity Coefficient A0")},
        {26, KVO_TR_NOOP("kvo::ParameterLabels", "Humidity Coefficient B0")},
        {27, KVO_TR_NOOP("kvo::ParameterLabels", "Humidity Coefficient C0")},
        {28, KVO_TR_NOOP("kvo::ParameterLabels", "Humidity Coefficient A1")},
        {29, KVO_TR_NOOP("kvo::ParameterLabels", "Humidity Coefficient B1")},
        {30, KVO_TR_NOOP("kvo::ParameterLabels", "Sensor Soft Version")},
    };
    for (const auto& [i, text] : named) l[static_cast<std::size_t>(i)] = text;
    for (auto& label : l) label += '\t';
    return l;
}

// Stands in for an entry the file lacks. For dates, times and months CheckField takes "0" as never
// set, but a missing PERIOD loaded this way fails its rule, which starts at 1.
constexpr std::string_view kMissingEntry = "0";

// Overwrites every field of every unit, whatever N_SLAVES says, so nothing of an earlier load
// remains in the block.
void LoadUnits(ParameterBlock& block, const IniDocument& doc) {
    for (int u = 0; u < kUnitCount; ++u) {
        const std::string section = SectionName(u);
        for (int i = 0; i < kFieldCount; ++i) {
            // Entries are numbered from 1 and indexes from 0: PERIOD, index 4, is entry "5" of the
            // master section. StoreUnits has to use the same shift.
            block.SetField(u, i, doc.ReadString(section, std::to_string(i + 1), kMissingEntry));
        }
    }
}

// Writes all units, including those beyond the sensor count, so their values survive a save and a
// reload.
void StoreUnits(const ParameterBlock& block, IniDocument& doc, bool includeReserved) {
    for (int u = 0; u < kUnitCount; ++u) {
        const std::string section = SectionName(u);
        for (int i = 0; i < kFieldCount; ++i) {
            // A skipped field leaves the document as it was: an entry already there under that
            // number is neither changed nor removed.
            if (!includeReserved && IsReserved(u, i)) continue;
            doc.WriteString(section, std::to_string(i + 1), block.Field(u, i));
        }
    }
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference, and the
// views KeyOf takes from the table, stay valid. The language makes this first initialisation
// happen once even with several threads.
const KeyTable& MasterKeys() {
    static const KeyTable keys = BuildMasterKeys();
    return keys;
}

const KeyTable& SensorKeys() {
    static const KeyTable keys = BuildSensorKeys();
    return keys;
}

// at() throws std::out_of_range for an index outside the table. A negative index becomes a huge
// one in the cast and throws as well. The unit is not checked: anything but 0 reads the sensor
// keys.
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

// Unit 3 gives "Sensor3". Loading and saving both take their section names from here, so a change
// would make existing files read as missing entries.
std::string SectionName(int unit) {
    return unit == 0 ? std::string("Master") : "Sensor" + std::to_string(unit);
}

// Out of line on purpose: some compilers choke on evaluating 1024 strings as a constant.
ParameterBlock::ParameterBlock() = default;

// Throws where FirstFieldProblem falls back to 0 for the same text, so callers must be ready for
// an exception while the user's N_SLAVES is still unchecked.
int ParameterBlock::SensorCount() const {
    const std::string& text = Field(0, master_field::kNSlaves);
    const std::int64_t n = ParseInteger(text);
    if (n < 0 || n > kMaxSensors) {
        throw Error("Number of sensors (N_SLAVES) '" + text + "' is outside 0 to 15");
    }
    return static_cast<int>(n);
}

// Does not ask for a master section, unlike LoadParameterFile: a document without one fills the
// block with "0".
void ParameterBlock::LoadParameters(const std::filesystem::path& iniPath) {
    LoadUnits(*this, IniDocument::Load(iniPath));
}

void ParameterBlock::SaveParameters(const std::filesystem::path& iniPath) const {
    // Starts from the document already at that path rather than an empty one, so entries
    // StoreUnits does not write, the reserved ones among them, are carried over into the save.
    IniDocument doc = IniDocument::LoadForUpdate(iniPath);
    StoreUnits(*this, doc, /*includeReserved=*/false);
    doc.Save(iniPath);
}

// Every refusal is thrown before LoadUnits starts, so a file turned down here leaves the block as
// it was.
void ParameterBlock::LoadParameterFile(const std::filesystem::path& path) {
    std::error_code ec;
    // With the error_code overload a failed query returns false instead of throwing, so a path
    // that cannot be examined gets the same message as an absent file.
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

// Includes the reserved fields, unlike SaveParameters, so the file holds the whole table and not
// just the fields with a key.
void ParameterBlock::SaveParameterFile(const std::filesystem::path& path) const {
    IniDocument doc = IniDocument::LoadForUpdate(path);
    StoreUnits(*this, doc, /*includeReserved=*/true);
    doc.Save(path);
}

// Replaces one character by one, so a length accepted by CheckField does not grow here. A CR LF
// pair would give two TABs; CommentsStored has already reduced it to one for comments that pass
// through it.
std::string SafeFieldText(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c == ';' || c == '\r' || c == '\n') c = '\t';
    }
    return out;
}

// Gives "PERIOD;10;" for the master and "RN_C_SENSOR2;1.5;" for sensor 2. The ";" ends both key
// and value, which is why the value goes through SafeFieldText: a ";" inside it would look like
// its end.
std::string ParameterBlock::LinkFieldText(int unit, int index) const {
    std::string text(KeyOf(unit, index));
    if (unit > 0) text += std::to_string(unit);
    text += ';';
    text += SafeFieldText(Field(unit, index));
    text += ';';
    return text;
}

void ParameterSnapshot::TakeSnapshot(const ParameterBlock& block) {
    // Read before data_ is touched, so a bad sensor count throws and leaves the previous snapshot
    // in place.
    const int n = block.SensorCount();
    // Starts from a fresh block, so units above the new count do not keep texts from a larger
    // snapshot.
    data_ = ParameterBlock();
    for (int u = 0; u <= n; ++u) {
        for (int i = 0; i < kFieldCount; ++i) data_.SetField(u, i, block.Field(u, i));
    }
}

bool ParameterSnapshot::MatchesSnapshot(const ParameterBlock& block) const {
    return !FirstDifference(block).has_value();
}

// Returns the first differing (unit, index), master first and then each sensor in order. Texts are
// compared exactly, so "1" and "1.0" differ although their value is the same.
std::optional<std::pair<int, int>> ParameterSnapshot::FirstDifference(
    const ParameterBlock& block) const {
    // The count comes from the snapshot, not from `block`. With 2 sensors stored, units 0 to 2 are
    // compared and an edit in unit 3 goes unnoticed, but raising N_SLAVES to 3 already shows up as
    // a difference in unit 0.
    const int m = data_.SensorCount();
    for (int u = 0; u <= m; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (data_.Field(u, i) != block.Field(u, i)) return std::pair{u, i};
        }
    }
    return std::nullopt;
}

}  // namespace kvo
