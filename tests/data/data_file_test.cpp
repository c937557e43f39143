/*
 * Checks ConvertRawDump, RotateBackups and HasEndMarker against real files, with a fresh temporary
 * folder in each test. The conversion tests write a raw dump as meas.tmp, convert it with a
 * ParameterBlock whose N field sets the record size, and compare meas.kvo with text built here on
 * its own. The remaining tests cover an empty, cut or missing dump, a bad N, the shifting of
 * numbered backups and the search for the end marker.
 */
#include "data/data_file.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/errors.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Gives each field the value unit * 100 + field, so unit 2, field 5 holds 205 and a header line
// written from the wrong unit or field shows up in the comparison.
ParameterBlock BlockWithSensors(int n) {
    ParameterBlock b;
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) b.SetField(u, i, std::to_string(u * 100 + i));
    // Must follow the loop, which also writes a number into this field; N decides how many units
    // the header and each record have.
    b.SetField(0, master_field::kNSlaves, std::to_string(n));
    return b;
}

// The layout written out naively, line by line, as an independent reference.
std::string ExpectedDataFile(const ParameterBlock& b, int n, const std::string& dump) {
    std::string s = "HEADER\r\n";
    for (int u = 0; u <= n; ++u)
        for (int i = 0; i < kFieldCount; ++i)
            s += std::string(KeyOf(u, i)) + ";" + HeaderValueText(b.Field(u, i)) + ";\r\n";
    s += "\r\nMEASUREMENTS\r\n";
    // One record is 16 bytes for the master and for each of the n sensors, so n = 2 gives 48. The
    // division below drops a partial record at the end.
    const std::size_t rec = static_cast<std::size_t>(n + 1) * 16;
    const std::size_t count = dump.size() / rec;
    // With no record the loop below never runs, so the closing END has to be written here.
    if (count == 0) s += "END\r\n";
    for (std::size_t r = 0; r < count; ++r) {
        for (int u = 0; u <= n; ++u) {
            s += std::to_string(u);
            // The cast keeps bytes from 0x80 up positive: where char is signed, 0xFF would
            // otherwise print as -1 instead of 255.
            for (int k = 0; k < 16; ++k)
                s += "\t" + std::to_string(static_cast<unsigned char>(dump[r * rec + u * 16 + k]));
            s += "\r\n";
        }
        // A blank line separates records, but the last one is followed directly by END.
        s += r + 1 == count ? "END\r\n" : "\r\n";
    }
    return s;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST(ConvertRawDump, MatchesTheLayoutForEverySensorCount) {
    TempDir dir;
    for (int n : {0, 1, 5, 15}) {
        const ParameterBlock b = BlockWithSensors(n);
        const std::size_t rec = static_cast<std::size_t>(n + 1) * 16;
        for (std::size_t records : {std::size_t{1}, std::size_t{7}, std::size_t{9000}}) {
            const std::string dump = RandomBytes(records * rec, static_cast<unsigned>(n + records));
            WriteFile(dir / "meas.tmp", dump);
            const auto r = ConvertRawDump(dir.Path(), b);
            EXPECT_EQ(r.records, records);
            EXPECT_EQ(r.droppedBytes, 0u);
            ASSERT_EQ(ReadFile(dir / "meas.kvo"), ExpectedDataFile(b, n, dump))
                << "N=" << n << " records=" << records;
        }
    }
}

TEST(ConvertRawDump, ZeroAnd255BytesAndEmptyValuesDigitForDigit) {
    TempDir dir;
    ParameterBlock b;                            // every field empty...
    b.SetField(0, master_field::kNSlaves, "0");  // ...but N
    WriteFile(dir / "meas.tmp", std::string(16, '\0') + std::string(16, '\xFF'));
    ConvertRawDump(dir.Path(), b);
    const std::string text = ReadFile(dir / "meas.kvo");
    EXPECT_EQ(text.substr(0, 17), "HEADER\r\n#PROBE;;\r");
    EXPECT_NE(text.find("\r\nCOMMENTS;;\r\n\r\nMEASUREMENTS\r\n"), std::string::npos);
    EXPECT_EQ(
        text.substr(text.find("MEASUREMENTS")),
        "MEASUREMENTS\r\n"
        "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n\r\n"
        "0\t255\t255\t255\t255\t255\t255\t255\t255\t255\t255\t255\t255\t255\t255\t255\t255\r\n"
        "END\r\n");
}

TEST(ConvertRawDump, EmptyDumpGivesAFileWithNoMeasurements) {
    TempDir dir;
    WriteFile(dir / "meas.tmp", "");
    const auto r = ConvertRawDump(dir.Path(), BlockWithSensors(2));
    EXPECT_EQ(r.records, 0u);
    const std::string text = ReadFile(dir / "meas.kvo");
    EXPECT_EQ(text.substr(text.size() - 21), "\r\nMEASUREMENTS\r\nEND\r\n");
}

TEST(ConvertRawDump, TrailingPartialRecordIsDroppedAndReported) {
    TempDir dir;
    const ParameterBlock b = BlockWithSensors(1);
    const std::string whole = RandomBytes(3 * 32, 1);
    // N = 1 makes records of 32 bytes, so 116 bytes hold three whole records and 20 bytes too few
    // for a fourth.
    WriteFile(dir / "meas.tmp", whole + std::string(20, '\x07'));
    const auto r = ConvertRawDump(dir.Path(), b);
    EXPECT_EQ(r.records, 3u);
    EXPECT_EQ(r.droppedBytes, 20u);
    EXPECT_EQ(ReadFile(dir / "meas.kvo"), ExpectedDataFile(b, 1, whole));
}

TEST(ConvertRawDump, HeaderValuesCannotBreakTheFormat) {
    TempDir dir;
    ParameterBlock b = BlockWithSensors(0);
    b.SetField(0, master_field::kComments, "a;b\r\nc");
    WriteFile(dir / "meas.tmp", std::string(16, '\x01'));
    ConvertRawDump(dir.Path(), b);
    // The semicolon, the CR and the LF each become one TAB, which is why two TABs stand between b
    // and c.
    EXPECT_NE(ReadFile(dir / "meas.kvo").find("\r\nCOMMENTS;a\tb\t\tc;\r\n"), std::string::npos);
}

TEST(ConvertRawDump, ProgressEndsAt100AndNeverGoesBack) {
    TempDir dir;
    WriteFile(dir / "meas.tmp", RandomBytes(5000 * 48, 3));
    std::vector<int> seen;
    ConvertRawDump(dir.Path(), BlockWithSensors(2), [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    // Strictly rising: a repeated percentage fails as well as a falling one.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
}

TEST(ConvertRawDump, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    WriteFile(dir / "meas.kvo", "previous");
    // Missing dump.
    try {
        ConvertRawDump(dir.Path(), BlockWithSensors(1));
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("meas.tmp"), std::string::npos) << e.what();
    }
    // Bad N: refused before any file is opened.
    WriteFile(dir / "meas.tmp", std::string(32, '\0'));
    // The dump is a whole record for N = 1, so N is the only fault; 16 is just above the 15
    // sensors converted earlier.
    ParameterBlock bad = BlockWithSensors(1);
    for (const char* n : {"x1", "16", "-1"}) {
        bad.SetField(0, master_field::kNSlaves, n);
        EXPECT_THROW(ConvertRawDump(dir.Path(), bad), Error) << n;
    }
    // Output folder that does not exist.
    EXPECT_THROW(ConvertRawDump(dir / "meas.tmp", dir / "nowhere" / "out.kvo", BlockWithSensors(1)),
                 IoError);
    EXPECT_EQ(ReadFile(dir / "meas.kvo"), "previous");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 2);  // meas.kvo and meas.tmp only
}

TEST(RotateBackups, ShiftsGenerations) {
    TempDir dir;
    RotateBackups(dir.Path());  // nothing there: nothing happens
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));

    WriteFile(dir / "meas.kvo", "current");
    RotateBackups(dir.Path());
    EXPECT_FALSE(std::filesystem::exists(dir / "meas.kvo"));
    EXPECT_EQ(ReadFile(dir / "meas1.kvo"), "current");

    // Fills all nine generations with their own number. After the shift meas2 holds 1 and meas9
    // holds 8, and the old content 9 is gone.
    for (int d = 1; d <= 9; ++d)
        WriteFile(dir / ("meas" + std::to_string(d) + ".kvo"), std::to_string(d));
    WriteFile(dir / "meas.kvo", "current");
    RotateBackups(dir.Path());
    EXPECT_EQ(ReadFile(dir / "meas1.kvo"), "current");
    for (int d = 2; d <= 9; ++d)
        EXPECT_EQ(ReadFile(dir / ("meas" + std::to_string(d) + ".kvo")), std::to_string(d - 1));
}

TEST(HasEndMarker, SubstringOfAnyLine) {
    TempDir dir;
    const struct {
        std::string content;
        bool expected;
    } cases[] = {
        {"HEADER\r\nMEASUREMENTS\r\n0\t1\r\nEND\r\n", true},
        {"HEADER\r\nCOMMENTS;the END of it;\r\nMEASUREMENTS\r\n", true},  // inside a value
        {"HEADER\r\nMEASUREMENTS\r\n0\t1\r\n", false},
        {"EN\r\nD", false},  // split by a line end
        {"", false},
        // Large file with the marker far from both ends and across a chunk boundary.
        {std::string((1 << 20) - 1, 'x') + "END" + std::string(200000, 'y'), true},
        {std::string(3 << 20, 'x'), false},
    };
    // In the first large case E is the last byte of the first MiB and N the first byte of the
    // next, so a search made block by block must join the two.
    for (const auto& c : cases) {
        WriteFile(dir / "f.kvo", c.content);
        EXPECT_EQ(HasEndMarker(dir / "f.kvo"), c.expected) << c.content.substr(0, 40);
    }
    // A missing file raises an error and is not reported as a file without the marker.
    EXPECT_THROW(HasEndMarker(dir / "absent.kvo"), IoError);
}

}  // namespace
}  // namespace kvo
