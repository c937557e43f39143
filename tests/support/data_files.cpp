/*
 * Builds data files as text: SampleBlock supplies the header values, MasterLine and SensorLine
 * turn readings into tab-separated unit lines, and DataFileText joins both. Nothing checks that a
 * block's lines match the block's sensor count, so callers can also build malformed files.
 */
#include "tests/support/data_files.h"

#include "data/data_file.h"

namespace kvo::test {

ParameterBlock SampleBlock(int sensors) {
    ParameterBlock b;
    // Every field gets "0" first, so the values set below are the only exceptions.
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) b.SetField(u, i, "0");
    b.SetField(0, master_field::kProbeNumber, "207");
    b.SetField(0, master_field::kNSlaves, std::to_string(sensors));
    b.SetField(0, master_field::kPeriod, "60");
    b.SetField(0, master_field::kCoefBatt, "0.1");
    // The literal is split because a hex escape takes all hex digits that follow; joined, the 2
    // would become part of \xB0.
    b.SetField(0, master_field::kComments,
               "Cellar n\xB0"
               "2");
    // All possible sensors are filled, not just the requested number, so a test can raise kNSlaves
    // afterwards and still have coefficients.
    for (int s = 1; s <= kMaxSensors; ++s) {
        b.SetField(s, 0, std::to_string(s));
        b.SetField(s, sensor_field::kConfigSensor, "255");
        b.SetField(s, sensor_field::kRnC, "2.5");
        b.SetField(s, sensor_field::kRnBckg, "10");
        b.SetField(s, sensor_field::kPressOffset, "13.25");
    }
    return b;
}

namespace {
std::string Line(int u, const int (&v)[16]) {
    std::string s = std::to_string(u);
    for (int x : v) s += "\t" + std::to_string(x);
    return s;
}
}  // namespace

std::string MasterLine(int day, int month, int yy, int h, int mi, int s, int battery, int status,
                       int reset, int ftp, int number) {
    // Two-byte values go high byte first: number 300 becomes 1 and 44. The high part is not
    // masked, so values above 65535 would give a field over 255.
    const int v[16] = {number >> 8, number & 255, day,          month, yy,       h,         mi, s,
                       battery,     status >> 8,  status & 255, reset, ftp >> 8, ftp & 255, 0,  0};
    return Line(0, v);
}

std::string SensorLine(int u, int count, int pluvio, int temp, int press, int supply, int humidity,
                       int flags) {
    // The count spans three bytes, so 70000 becomes 1, 17, 112; supply and flags are written
    // unsplit.
    const int v[16] = {count >> 16,
                       (count >> 8) & 255,
                       count & 255,
                       pluvio >> 8,
                       pluvio & 255,
                       temp >> 8,
                       temp & 255,
                       press >> 8,
                       press & 255,
                       supply,
                       humidity >> 8,
                       humidity & 255,
                       flags,
                       0,
                       0,
                       0};
    return Line(u, v);
}

std::string DataFileText(const ParameterBlock& block,
                         const std::vector<std::vector<std::string>>& blocks, bool withEnd) {
    int n = 1;  // a fixture may carry a deliberately bad N_SLAVES
    try {
        // If this throws, n stays 1 and the header still holds units 0 and 1.
        n = block.SensorCount();
    } catch (const std::exception&) {
    }
    std::string s = "HEADER\r\n";
    for (int u = 0; u <= n; ++u)
        for (int i = 0; i < kFieldCount; ++i)
            s += std::string(KeyOf(u, i)) + ";" + block.Field(u, i) + ";\r\n";
    s += "\r\nMEASUREMENTS\r\n";
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        for (const auto& line : blocks[b]) s += line + "\r\n";
        // Without END the last block also closes with an empty line.
        s += (b + 1 == blocks.size() && withEnd) ? "END\r\n" : "\r\n";
    }
    // With no blocks the loop never runs, so END has to be added here.
    if (blocks.empty() && withEnd) s += "END\r\n";
    return s;
}

}  // namespace kvo::test
