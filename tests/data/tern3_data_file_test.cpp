// The TERN3's "data.txt" from raw records: the columns' formats, the whole file, a dump that
// ends inside a record.

#include "data/tern3_data_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "data/tern3_record.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Checks how raw TERN3 records become the tab-separated lines of a text file, first one line at a
// time and then over whole dumps on disk. Sample gives one valid record for the tests to change,
// and Line encodes a record and formats its bytes, so expected values pass through EncodeRecord
// too. Dump joins encoded records into the contents of a dump, which is written to a temporary
// folder, converted and read back. The conversion tests build their expected text with Line and
// TitleLine, so the literal texts of the first two tests are what pins the format.
tern3::Record Sample() {
    tern3::Record r;
    // Stored from 0 but shown from 1: this record's line begins with "1".
    r.number = 0;
    r.day = 15, r.month = 3, r.year = 24, r.hour = 10, r.minute = 30, r.second = 5;
    r.seconds = 3600;
    r.cycles = 4;
    r.cycle = 2;
    r.counter = 71234;
    r.highVoltage = 1100;
    // Tenths of a volt: 123 prints as 12.3.
    r.battery = 123;
    return r;
}

// The separator is the decimal mark, which shows only in the battery column.
std::string Line(const tern3::Record& r, char separator = '.') {
    const auto bytes = tern3::EncodeRecord(r);
    return tern3data::RecordLine(bytes, separator);
}

TEST(Tern3DataFile, TitleLine) {
    EXPECT_EQ(tern3data::TitleLine(),
              "#Mes\tDate/Heure         \tTps(s)\tCycles\t#Cycle\tCompteur\tHT (V)\tBatt (V)");
}

TEST(Tern3DataFile, ColumnFormats) {
    struct Case {
        const char* what;
        void (*change)(tern3::Record&);
        const char* line;
    };
    // An impossible date or time replaces the whole date column with 01/01/00 00:00:00 and leaves
    // the other columns alone. A year byte of 124 prints as 24, its last two digits.
    const Case cases[] = {
        {"sample", [](tern3::Record&) {}, "1\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t12.3"},
        {"number 256 shows 257", [](tern3::Record& r) { r.number = 0x0100; },
         "257\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t12.3"},
        {"last number", [](tern3::Record& r) { r.number = 0xFFFF; },
         "65536\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t12.3"},
        {"31 February", [](tern3::Record& r) { r.day = 31, r.month = 2, r.hour = 10; },
         "1\t01/01/00 00:00:00\t3600\t4\t2\t71234\t1100\t12.3"},
        {"month 13", [](tern3::Record& r) { r.month = 13; },
         "1\t01/01/00 00:00:00\t3600\t4\t2\t71234\t1100\t12.3"},
        {"day 0", [](tern3::Record& r) { r.day = 0; },
         "1\t01/01/00 00:00:00\t3600\t4\t2\t71234\t1100\t12.3"},
        {"hour 24", [](tern3::Record& r) { r.hour = 24; },
         "1\t01/01/00 00:00:00\t3600\t4\t2\t71234\t1100\t12.3"},
        {"second 60", [](tern3::Record& r) { r.second = 60; },
         "1\t01/01/00 00:00:00\t3600\t4\t2\t71234\t1100\t12.3"},
        {"29 February of a leap year", [](tern3::Record& r) { r.day = 29, r.month = 2; },
         "1\t29/02/24 10:30:05\t3600\t4\t2\t71234\t1100\t12.3"},
        {"year byte past 99", [](tern3::Record& r) { r.year = 124; },
         "1\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t12.3"},
        {"24-bit time, 32-bit counter, 16-bit HT",
         [](tern3::Record& r) {
             // The largest value of each width: read as signed numbers, the last two would print
             // as -1.
             r.seconds = 0xFFFFFF, r.counter = 0xFFFFFFFF, r.highVoltage = 0xFFFF;
         },
         "1\t15/03/24 10:30:05\t16777215\t4\t2\t4294967295\t65535\t12.3"},
        {"battery 120 is 12", [](tern3::Record& r) { r.battery = 120; },
         "1\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t12"},
        {"battery 5 is 0.5", [](tern3::Record& r) { r.battery = 5; },
         "1\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t0.5"},
        {"battery 0", [](tern3::Record& r) { r.battery = 0; },
         "1\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t0"},
        {"battery 255", [](tern3::Record& r) { r.battery = 255; },
         "1\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t25.5"},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case, so that one change does not carry over into the next.
        tern3::Record r = Sample();
        c.change(r);
        EXPECT_EQ(Line(r), c.line) << c.what;
    }
    tern3::Record r = Sample();
    EXPECT_EQ(Line(r, ','), "1\t15/03/24 10:30:05\t3600\t4\t2\t71234\t1100\t12,3");
    // The bytes past 19 carry nothing.
    auto bytes = tern3::EncodeRecord(r);
    // The filler is not zero, so a formatter that used one of these bytes would give a different
    // line.
    for (std::size_t i = 20; i < bytes.size(); ++i) bytes[i] = 0xA5;
    EXPECT_EQ(tern3data::RecordLine(bytes), Line(r));
    EXPECT_THROW(tern3data::RecordLine(std::span(bytes).first(63)), ConversionError);
}

// Records follow one another without header or separator, as the converter expects them.
std::string Dump(const std::vector<tern3::Record>& records) {
    std::string s;
    for (const auto& r : records) {
        const auto b = tern3::EncodeRecord(r);
        s.append(b.begin(), b.end());
    }
    return s;
}

TEST(Tern3DataFile, ConvertsTheDumpWithCrLfAndProgress) {
    TempDir dir;
    std::vector<tern3::Record> records(4, Sample());
    // Different numbers make a swapped or repeated record visible in the output.
    for (int i = 0; i < 4; ++i) records[i].number = static_cast<std::uint16_t>(i);
    WriteFile(dir / "meas.tmp", Dump(records));
    // The conversion must replace this text, not append to it.
    WriteFile(dir / "data.txt", "old");
    std::vector<int> progress;
    const auto result = tern3data::ConvertTern3Dump(dir / "meas.tmp", dir / "data.txt", '.',
                                                    [&](int p) { progress.push_back(p); });
    EXPECT_EQ(result.records, 4u);
    EXPECT_EQ(result.trailingBytes, 0u);
    EXPECT_EQ(result.Warning(), "");
    std::string expected = tern3data::TitleLine() + "\r\n";
    for (const auto& r : records) expected += Line(r) + "\r\n";
    EXPECT_EQ(ReadFile(dir / "data.txt"), expected);
    // One call per record here: each of the four is worth 25 percent.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
}

TEST(Tern3DataFile, EmptyAndPartialDumps) {
    TempDir dir;
    WriteFile(dir / "meas.tmp", "");
    auto result = tern3data::ConvertTern3Dump(dir / "meas.tmp", dir / "data.txt");
    // An empty dump is no error: the title line is still written.
    EXPECT_EQ(result.records, 0u);
    EXPECT_EQ(ReadFile(dir / "data.txt"), tern3data::TitleLine() + "\r\n");

    // Two records and 12 bytes of a third: the two are converted, the rest reported.
    WriteFile(dir / "meas.tmp", Dump({Sample(), Sample()}) + std::string(12, '\x01'));
    result = tern3data::ConvertTern3Dump(dir / "meas.tmp", dir / "data.txt");
    EXPECT_EQ(result.records, 2u);
    // The 12 bytes are too few for a record, so they are counted and named in the warning but give
    // no line.
    EXPECT_EQ(result.trailingBytes, 12u);
    EXPECT_NE(result.Warning().find("12 bytes"), std::string::npos);
    const std::string line = Line(Sample()) + "\r\n";
    EXPECT_EQ(ReadFile(dir / "data.txt"), tern3data::TitleLine() + "\r\n" + line + line);
}

TEST(Tern3DataFile, MissingDumpKeepsTheOldDataFile) {
    TempDir dir;
    WriteFile(dir / "data.txt", "old");
    // The failure must come before data.txt is replaced, or the earlier conversion would be lost.
    EXPECT_THROW(tern3data::ConvertTern3Dump(dir / "meas.tmp", dir / "data.txt"), IoError);
    EXPECT_EQ(ReadFile(dir / "data.txt"), "old");
    std::filesystem::create_directory(dir / "folder");
    // On Linux a folder can be opened for reading and only the read fails, so checking the open
    // alone would not be enough.
    EXPECT_THROW(tern3data::ConvertTern3Dump(dir / "folder", dir / "data.txt"), IoError);
}

}  // namespace
}  // namespace kvo
