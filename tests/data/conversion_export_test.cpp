/*
 * Writes small sources or stores to a temporary folder, exports them and compares the resulting
 * text. ExportRawText goes straight from a source file to tab-separated text, ExportCalculated
 * from a filled MeasurementStore and its parameter block, and RunConversion drives the outputs
 * over a list of sources with progress and warnings. Lines and Fields take the results apart, so
 * the checks rest on line positions: HEADER, 64 lines for the master and 64 per sensor,
 * MEASUREMENTS, a heading, then the rows. The failure cases also check what stays on disk, since a
 * refused export must leave existing files as they were.
 */
#include "data/conversion_export.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/date_time.h"
#include "common/errors.h"
#include "tests/support/data_files.h"
#include "tests/support/store_checks.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::DataFileText;
using test::MasterLine;
using test::ReadFile;
using test::SampleBlock;
using test::SensorLine;
using test::TempDir;
using test::WriteFile;

// Splits at CR LF and drops it. A text that ends in CR LF gives no empty last entry, so the size
// of the result is the number of lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Counts tabs. The headings end in a tab, so there this is the number of fields; the rows do not,
// so there it is one less.
std::size_t Fields(const std::string& line) {
    return std::count(line.begin(), line.end(), '\t');
}

TEST(ExportRawText, LayoutForTwoSensors) {
    TempDir dir;
    WriteFile(
        dir / "probe12.kvo",
        DataFileText(SampleBlock(2),
                     {{MasterLine(14, 6, 26, 10, 5, 9, 187, 0x0A01, 3, 515, 258),
                       SensorLine(1, 70000, 1, 65535, 30000, 16, 4567, 2), SensorLine(2, 0)},
                      {MasterLine(15, 6, 26, 10, 5, 9), SensorLine(1, 1), SensorLine(2, 2)}}));
    ExportRawText(dir / "probe12.kvo", dir / "probe12.txt");
    const auto lines = Lines(ReadFile(dir / "probe12.txt"));
    // HEADER, 64 lines each for the master and the two sensors, MEASUREMENTS, the heading and two
    // rows: 197 lines. Sensor 1 thus starts at index 65 and the rows at 195.
    ASSERT_EQ(lines.size(), 1 + 3 * 64 + 1 + 1 + 2u);
    EXPECT_EQ(lines[0], "HEADER");
    EXPECT_EQ(lines[1], "Probe Number\t207");
    // The literal is split because a digit right after \xB0 would be read as part of the hex
    // escape.
    EXPECT_EQ(lines[64],
              "Comments\tCellar n\xB0"
              "2");
    EXPECT_EQ(lines[65], "Sensor Number\t1");
    EXPECT_EQ(lines[193], "MEASUREMENTS");
    const std::string& heading = lines[194];
    // Six fields of the master, then seven for each of the two sensors.
    EXPECT_EQ(Fields(heading), 6u + 14u);
    EXPECT_EQ(heading.back(), '\t');
    EXPECT_EQ(
        heading.rfind(
            "#Meas\tDate/Hour\tBattery\tMaster Status\tReset\tFTP Error\tRadon Counter #1\t", 0),
        0u);
    EXPECT_NE(heading.find("\tSensor Status #2\t"), std::string::npos);
    // The first field is the number stored in the source, 258, and not the row's index. The status
    // 0x0A01 comes out in decimal, as 2561.
    EXPECT_EQ(lines[195],
              "258\t14/06/2026 10:05:09\t187\t2561\t3\t515\t"
              "70000\t1\t65535\t30000\t16\t4567\t2\t"
              "0\t0\t0\t0\t0\t0\t0");
    // A master line given only its date has the number 0, which is written as it stands although
    // this is the second row.
    EXPECT_EQ(lines[196].substr(0, 22), "0\t15/06/2026 10:05:09\t");
}

TEST(ExportRawText, ReadsTheOlderLayoutAsTheLoaderDoes) {
    TempDir dir;
    std::string text = "HEADER\r\n";
    for (int i = 0; i < 31; ++i)
        text += std::string(MasterKeys()[i]) + ";" + (i == 3 ? "0" : "x") + ";\r\n";
    text += "COMMENTS;old comment;\r\n\r\nMEASUREMENTS\r\n" + MasterLine(1, 1, 9, 0, 0, 0) + "\r\n";
    WriteFile(dir / "old.kvo", text);
    ExportRawText(dir / "old.kvo", dir / "old.txt");
    const auto lines = Lines(ReadFile(dir / "old.txt"));
    // The old file has only the first 31 keys and the comments. The output still has its 64 lines
    // for the master, and this first key beyond the 31 gets an empty value.
    EXPECT_EQ(lines[32], "GPRS Connexion APN\t");
    EXPECT_EQ(lines[64], "Comments\told comment");
    // The year is stored as 9 and read as 2009.
    EXPECT_EQ(lines.back().substr(0, 21), "0\t01/01/2009 00:00:00");
}

TEST(ExportRawText, BadSourcesEndWithAnErrorAndLeaveTheOldFile) {
    TempDir dir;
    const std::string good =
        DataFileText(SampleBlock(1), {{MasterLine(1, 1, 26, 0, 0, 0), SensorLine(1, 1)}});
    const struct {
        std::string text;
        std::string needle;
    } cases[] = {
        {"no header at all\r\n", "HEADER"},
        {good.substr(0, good.find("MEASUREMENTS")), "MEASUREMENTS"},
        // Which line, and the line quoted with its control bytes shown.
        {DataFileText(SampleBlock(1), {{MasterLine(1, 1, 26, 0, 0, 0), "1\t1\tx"}}),
         "line 133: a value is not an integer: 1\\x091\\x09x"},
        {DataFileText(SampleBlock(1), {{MasterLine(30, 2, 26, 0, 0, 0), SensorLine(1, 1)}}),
         "line 132: impossible date"},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "src.kvo", c.text);
        // Stands for the result of an earlier export. Finding this text again after the error
        // shows that the failed export neither emptied nor replaced it.
        WriteFile(dir / "src.txt", "previous");
        try {
            ExportRawText(dir / "src.kvo", dir / "src.txt");
            ADD_FAILURE() << "no error: " << c.needle;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
            // The message has to name the source as well as the reason, so that the file can be
            // told apart in a list.
            EXPECT_NE(std::string(e.what()).find("src.kvo"), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadFile(dir / "src.txt"), "previous");
    }
}

TEST(ExportCalculated, HeadingAndGeneralNumbers) {
    TempDir dir;
    MeasurementStore store;
    test::FillWithZeros(store, 2, 1);
    // The 59 seconds are cut off and not rounded: the row below says 10:05.
    store.MutableTimestamps()[0] = ToSeconds(DateTime{2026, 6, 14, 10, 5, 59});
    store.MutableValues(4, 1)[0] = 21.5;
    // The arguments are channel, then sensor. The sensors of one channel stand side by side, so
    // this 120 is the second value after the date.
    store.MutableValues(1, 2)[0] = 120;
    store.MutableValues(5, 1)[0] = 1013.25;
    // 187 x 0.0235 = 4.3945, the first value after the sixteen per-sensor columns.
    store.MutableValues(8, 1)[0] = 187 * 0.0235;
    store.MutableValues(10, 1)[0] = 1;
    store.MutableValues(23, 1)[0] = 515;
    ExportCalculated(dir / "x.xls", store, SampleBlock(2));
    const auto lines = Lines(ReadFile(dir / "x.xls"));
    ASSERT_EQ(lines.size(), 1 + 3 * 64 + 1 + 1 + 1u);
    EXPECT_EQ(lines[0], "HEADER");
    EXPECT_EQ(lines[193], "MEASUREMENTS");
    const std::string& heading = lines[194];
    // Number and date, eight channels for two sensors, then fifteen channels written once.
    EXPECT_EQ(Fields(heading), 2u + 16u + 15u);
    EXPECT_EQ(heading.back(), '\t');
    EXPECT_EQ(
        heading.rfind(
            "#Meas\tDate/Hour\tRadon (Pulses/h) #1\tRadon (Pulses/h) #2\tRadon (Bq/m3) #1", 0),
        0u);
    EXPECT_NE(heading.find("\tShocks #2\tBattery Voltage (V)\tConnection\t"), std::string::npos);
    EXPECT_EQ(heading.substr(heading.size() - 16), "Reset\tFTP Error\t");
    // Channels 1,2,3,4,5,6,7,9 for sensors 1 and 2, then 8 and 10..23.
    EXPECT_EQ(lines[195],
              "0\t14/06/2026 10:05\t"
              "0\t120\t0\t0\t0\t0\t21.5\t0\t1013.25\t0\t0\t0\t0\t0\t0\t0\t"
              "4.3945\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t515");
}

TEST(ExportCalculated, DecimalSeparatorOfTheUser) {
    TempDir dir;
    MeasurementStore store;
    test::FillWithZeros(store, 1, 1);
    // A negative fraction shows that the sign and the leading zero are kept when the point becomes
    // a comma.
    store.MutableValues(4, 1)[0] = -0.997;
    ExportCalculated(dir / "x.xls", store, SampleBlock(1), ',');
    const auto lines = Lines(ReadFile(dir / "x.xls"));
    EXPECT_NE(lines.back().find("\t-0,997\t"), std::string::npos) << lines.back();
    // The timestamp was left at 0, and seconds count from 30/12/1899.
    EXPECT_EQ(lines.back().substr(0, 18), "0\t30/12/1899 00:00");
}

TEST(ExportCalculated, ManyRowsStayInOrder) {
    // Enough rows to be formatted in several pieces side by side.
    TempDir dir;
    MeasurementStore store;
    const std::size_t rows = 20011;
    test::FillWithZeros(store, 1, rows);
    for (std::size_t k = 0; k < rows; ++k) {
        store.MutableTimestamps()[k] =
            ToSeconds(DateTime{2026, 1, 1, 0, 0, 0}) + static_cast<std::int64_t>(k) * 60;
        // The row's own index as its value: a row that lands in the wrong place no longer agrees
        // with its number and date.
        store.MutableValues(1, 1)[k] = static_cast<double>(k);
        // A quarter is exact in binary, so the text ends in exactly ".25": row 997 gives 997 % 7 =
        // 3, hence "3.25".
        store.MutableValues(23, 1)[k] = static_cast<double>(k % 7) + 0.25;
    }
    ExportCalculated(dir / "x.xls", store, SampleBlock(1));
    const auto lines = Lines(ReadFile(dir / "x.xls"));
    ASSERT_EQ(lines.size(), 1 + 2 * 64 + 1 + 1 + rows);
    for (std::size_t k = 0; k < rows; k += 997) {
        // The rows start at index 131, after HEADER, 128 lines for the master and the one sensor,
        // MEASUREMENTS and the heading.
        const std::string& line = lines[2 * 64 + 3 + k];
        const std::string when =
            FormatDateTime(FromSeconds(ToSeconds(DateTime{2026, 1, 1, 0, 0, 0}) +
                                       static_cast<std::int64_t>(k) * 60),
                           DateTimeFormat::DateTimeMinutes);
        // The three nested searches find the third tab, so the first three fields are compared at
        // once: number, date and the value of channel 1.
        EXPECT_EQ(line.substr(0, line.find('\t', line.find('\t', line.find('\t') + 1) + 1)),
                  std::to_string(k) + "\t" + when + "\t" + std::to_string(k))
            << k;
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), std::to_string(k % 7) + ".25") << k;
        EXPECT_EQ(Fields(line), 2u + 8u + 14u) << k;
    }
    // The steps of 997 end at row 19940, so the last row, 20010, is checked separately.
    EXPECT_EQ(lines.back().substr(0, 6), std::to_string(rows - 1) + "\t");
}

TEST(Conversion, DestinationNamesAndProgress) {
    // The source's extension is replaced, and a slash at the end of the folder makes no
    // difference.
    EXPECT_EQ(ExportDestination("/out/", "/data/probe12.kvo", ".txt"), "/out/probe12.txt");
    EXPECT_EQ(ExportDestination("/out", "/data/probe12.kvo", ".xls"), "/out/probe12.xls");
    // Entries count from 0. With two entries of two outputs, a finished output is worth a quarter.
    EXPECT_EQ(ConvertProgressAfterRaw(0, 2), 25);
    EXPECT_EQ(ConvertProgressAfterEntry(0, 2), 50);
    EXPECT_EQ(ConvertProgressAfterRaw(1, 2), 75);
    EXPECT_EQ(ConvertProgressAfterEntry(1, 2), 100);
    EXPECT_EQ(ConvertProgressAfterEntry(0, 8), 12);  // 12.5: halves to even
}

TEST(Conversion, RunOverAListWithARefusedSource) {
    TempDir dir;
    const auto blocks =
        std::vector<std::vector<std::string>>{{MasterLine(1, 1, 26, 0, 0, 0), SensorLine(1, 1)}};
    WriteFile(dir / "a.kvo", DataFileText(SampleBlock(1), blocks));
    // Without its end the source still gives a raw export, but the calculated one is refused with
    // a warning.
    WriteFile(dir / "b.kvo", DataFileText(SampleBlock(1), blocks, /*withEnd=*/false));
    std::filesystem::create_directory(dir / "out");
    ConversionRequest req;
    req.sources = {dir / "a.kvo", dir / "b.kvo"};
    req.destDir = dir / "out";
    std::vector<int> progress;
    std::vector<std::string> warnings;
    ConversionCallbacks cb{[&](int p) { progress.push_back(p); },
                           [&](const std::string& w) { warnings.push_back(w); }};
    const auto report = RunConversion(req, cb);
    // The refused output counts as done, so the progress still reaches 100.
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "a.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "a.xls"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "b.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "b.xls"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("b.kvo"), std::string::npos);
    EXPECT_EQ(report.skipped.size(), 1u);

    // Only the calculated file: no ".txt", progress after each source only.
    std::filesystem::remove_all(dir / "out");
    // The folder must be empty again: a.txt from the first run would break the check below, and
    // a.xls would satisfy it without being written.
    std::filesystem::create_directory(dir / "out");
    req.raw = false;
    // The same file listed twice is accepted, unlike two different files that share a name.
    req.sources = {dir / "a.kvo", dir / "a.kvo"};
    progress.clear();
    RunConversion(req, cb);
    EXPECT_EQ(progress, (std::vector<int>{50, 100}));
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "a.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / "a.xls"));
}

// The three outputs: each takes a third of an entry's progress, the workbook's own progress
// inside its third; the workbook alone writes nothing else.
TEST(Conversion, WorkbookBesideTheOtherOutputs) {
    TempDir dir;
    const auto blocks =
        std::vector<std::vector<std::string>>{{MasterLine(1, 1, 26, 0, 0, 0), SensorLine(1, 1)}};
    WriteFile(dir / "a.kvo", DataFileText(SampleBlock(1), blocks));
    ConversionRequest req;
    req.sources = {dir / "a.kvo"};
    req.destDir = dir.Path();
    req.workbook = true;
    std::vector<int> progress;
    ConversionCallbacks cb{[&](int p) { progress.push_back(p); }, {}};
    const auto report = RunConversion(req, cb);
    EXPECT_EQ(report.written.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(dir / "a.xlsx"));
    EXPECT_EQ(progress.front(), 33);
    // Searched for rather than expected at a fixed place, because the workbook may report steps of
    // its own between 67 and 100.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 67), progress.end());
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // One of three outputs of the first of two entries: 1/6 of the whole, rounded to the nearest.
    EXPECT_EQ(ConvertProgress(0, 2, 1, 3), 17);  // 16.67

    std::filesystem::remove(dir / "a.txt");
    std::filesystem::remove(dir / "a.xls");
    req.raw = req.calculated = false;
    EXPECT_TRUE(ConversionPossible(1, false, false, true));
    EXPECT_FALSE(ConversionPossible(1, false, false, false));
    EXPECT_TRUE(ConversionPossible(1, false, false, false, true));  // the CSV alone
    EXPECT_FALSE(ConversionPossible(0, false, false, false, true));
    // The callbacks may be left out altogether.
    RunConversion(req);
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.xls"));
}

TEST(Conversion, NeverReplacesItsOwnSource) {
    TempDir dir;
    // A terminal capture saved as ".txt" would otherwise be replaced by its raw export.
    const std::string capture =
        DataFileText(SampleBlock(1), {{MasterLine(1, 1, 26, 0, 0, 0), SensorLine(1, 1)}});
    WriteFile(dir / "capture.txt", capture);
    // The raw and calculated outputs are on unless switched off, so this request would write
    // capture.txt onto itself.
    ConversionRequest req;
    req.sources = {dir / "capture.txt"};
    req.destDir = dir.Path();
    EXPECT_THROW(RunConversion(req), Error);
    EXPECT_EQ(ReadFile(dir / "capture.txt"), capture);

    // Nor another source of the list, under any name (a hard link to it), and nothing is
    // written before that is found: x.kvo's raw export would be x.txt, its calculated one
    // x.xls, which is also y.dat.
    WriteFile(dir / "x.kvo", capture);
    WriteFile(dir / "x.txt", capture);
    WriteFile(dir / "x.xls", capture);
    std::filesystem::create_hard_link(dir / "x.xls", dir / "y.dat");
    struct Case {
        std::filesystem::path second;
        bool raw, calculated;
    };
    // The first case meets the second source under its own name, the second only through the hard
    // link, which a comparison of path names would not find.
    for (const Case& c : {Case{dir / "x.txt", true, false}, Case{dir / "y.dat", false, true}}) {
        req.sources = {dir / "x.kvo", c.second};
        req.raw = c.raw;
        req.calculated = c.calculated;
        try {
            RunConversion(req);
            ADD_FAILURE() << "no error for " << c.second;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("nothing was written"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(ReadFile(c.second), capture) << c.second;
        // y.xls would be the export of y.dat itself, which clashes with nothing; its absence shows
        // that the whole list is refused and not just one entry.
        EXPECT_FALSE(std::filesystem::exists(dir / "y.xls"));
    }

    // Two sources of one name from two folders would write one destination.
    std::filesystem::create_directory(dir / "a");
    std::filesystem::create_directory(dir / "b");
    std::filesystem::create_directory(dir / "out");
    WriteFile(dir / "a" / "s.kvo", capture);
    WriteFile(dir / "b" / "s.kvo", capture);
    req.sources = {dir / "a" / "s.kvo", dir / "b" / "s.kvo"};
    req.destDir = dir / "out";
    req.raw = req.calculated = true;
    EXPECT_THROW(RunConversion(req), Error);
    // The first s.kvo is not written either: the clash is found before any output is made.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

TEST(Conversion, OfferedWithASourceAndAnOutputIntoAnExistingFolder) {
    struct Case {
        std::size_t sources;
        bool raw, calculated, possible;
    };
    // Both a source and an output are needed; either one alone is not enough.
    for (const Case& c : {Case{0, true, true, false}, Case{1, false, false, false},
                          Case{1, true, false, true}, Case{2, false, true, true}}) {
        EXPECT_EQ(ConversionPossible(c.sources, c.raw, c.calculated), c.possible)
            << c.sources << c.raw << c.calculated;
    }
    TempDir dir;
    WriteFile(dir / "file.kvo", "x");
    EXPECT_NO_THROW(CheckDestinationFolder(dir.Path()));
    EXPECT_NO_THROW(CheckDestinationFolder(dir.Path().string() + "/"));
    // An empty path, a folder that does not exist and a regular file are refused with the same
    // type of error.
    for (const std::filesystem::path& bad :
         {std::filesystem::path(), dir / "missing", dir / "file.kvo"}) {
        EXPECT_THROW(CheckDestinationFolder(bad), IoError) << bad;
    }
}

}  // namespace
}  // namespace kvo
