#include "data/load_data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "common/errors.h"
#include "common/safe_file.h"
#include "data/conversion_export.h"
#include "data/line_reader.h"
#include "data/measurement_store.h"
#include "data/merge.h"
#include "data/unit_line.h"
#include "tests/support/data_files.h"
#include "tests/support/store_checks.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::DataFileText;
using test::MasterLine;
using test::SampleBlock;
using test::SensorLine;
using test::TempDir;
using test::WriteFile;

struct Loaded {
    LoadOutcome outcome;
    MeasurementStore store;
    ParameterBlock block;
};

Loaded LoadText(const TempDir& dir, const std::string& text, bool checkEnd = true) {
    WriteFile(dir / "meas.kvo", text);
    Loaded l;
    l.outcome = LoadDataFile(dir / "meas.kvo", checkEnd, l.store, l.block);
    return l;
}

TEST(LoadDataFile, ConvertsEveryChannel) {
    TempDir dir;
    const auto l = LoadText(
        dir, DataFileText(SampleBlock(3), {{MasterLine(14, 6, 26, 10, 0, 0, 120, 0x0A01, 7, 0x0102),
                                            SensorLine(1, 100, 258, 1000, 30000, 16, 4567, 0),
                                            SensorLine(2, 0xFFFFFF, 0, 65535, 0, 128, 0, 0),
                                            SensorLine(3, 5, 0, 0, 0, 255, 0, 2)},
                                           {MasterLine(14, 6, 26, 11, 0, 0), SensorLine(1, 0),
                                            SensorLine(2, 0), SensorLine(3, 0)}}));
    ASSERT_EQ(l.outcome.result, LoadResult::Loaded);
    EXPECT_EQ(l.outcome.headerLines, 64);
    const MeasurementStore& s = l.store;
    ASSERT_EQ(s.Count(), 2u);
    EXPECT_EQ(FromSeconds(*s.FirstTimestamp()), (DateTime{2026, 6, 14, 10, 0, 0}));
    EXPECT_EQ(FromSeconds(*s.LastTimestamp()), (DateTime{2026, 6, 14, 11, 0, 0}));
    EXPECT_EQ(s.SensorCount(), 3);
    EXPECT_EQ(s.SensorConfiguration(2), 255);
    // Master channels, slot 1.
    EXPECT_DOUBLE_EQ(test::ValueAt(s, 8, 1, 0), 12.0);
    for (int c = 10; c <= 21; ++c) {
        const bool set = c == 10 || c == 19 || c == 21;  // 0x0A01: bits 0, 9, 11
        EXPECT_EQ(test::ValueAt(s, c, 1, 0), set ? 1.0 : 0.0) << "channel " << c;
    }
    EXPECT_EQ(test::ValueAt(s, 22, 1, 0), 7);
    EXPECT_EQ(test::ValueAt(s, 23, 1, 0), 258);
    // Sensor 1.
    EXPECT_EQ(test::ValueAt(s, 1, 1, 0), 100);
    EXPECT_EQ(test::ValueAt(s, 2, 1, 0), 225);
    EXPECT_EQ(test::ValueAt(s, 3, 1, 0), 258);
    EXPECT_DOUBLE_EQ(test::ValueAt(s, 4, 1, 0), 3.937);
    EXPECT_DOUBLE_EQ(test::ValueAt(s, 5, 1, 0), 1013.25);
    EXPECT_EQ(test::ValueAt(s, 6, 1, 0), 4567);
    EXPECT_DOUBLE_EQ(test::ValueAt(s, 7, 1, 0), 1.2);
    EXPECT_EQ(test::ValueAt(s, 9, 1, 0), 0);
    // Sensor 2: the missing-count mark gives 0 in both radon channels.
    EXPECT_EQ(test::ValueAt(s, 1, 2, 0), 0);
    EXPECT_EQ(test::ValueAt(s, 2, 2, 0), 0);
    EXPECT_DOUBLE_EQ(test::ValueAt(s, 4, 2, 0), -0.004);
    // Sensor 3: a shock gives the sensor number in channel 9.
    EXPECT_EQ(test::ValueAt(s, 9, 3, 0), 3);
    EXPECT_EQ(test::ValueAt(s, 9, 3, 1), 0);
    // Slots no unit fills read as 0 and hold nothing.
    EXPECT_FALSE(!s.Values(1, 4).empty());
    EXPECT_FALSE(!s.Values(8, 2).empty());
    EXPECT_EQ(test::ValueAt(s, 1, 4, 0), 0);
    EXPECT_TRUE(s.Values(1, 4).empty());
    EXPECT_EQ(l.block.Field(0, master_field::kComments),
              "Cellar n\xB0"
              "2");
}

TEST(LoadDataFile, DropsImpossibleDatesAndUnconvertibleValues) {
    TempDir dir;
    const auto l = LoadText(
        dir,
        DataFileText(SampleBlock(2),
                     {{MasterLine(1, 2, 26, 0, 0, 0), SensorLine(1, 60), SensorLine(2, 60)},
                      {MasterLine(31, 2, 26, 1, 0, 0), SensorLine(1, 70), SensorLine(2, 70)},
                      {MasterLine(1, 2, 26, 2, 0, 0), SensorLine(1, 80), SensorLine(2, 80)},
                      // A master value that is not a number drops the measurement.
                      {MasterLine(1, 2, 26, 3, 0, 0) + "x", SensorLine(1, 90), SensorLine(2, 90)},
                      // A bad sensor value drops that line and the ones after it.
                      {MasterLine(1, 2, 26, 4, 0, 0), "1\t0\tabc\t100", SensorLine(2, 95)},
                      {MasterLine(1, 2, 26, 25, 0, 0), SensorLine(1, 1), SensorLine(2, 1)},
                      // A 25-digit value does not convert (and overflows nothing).
                      {MasterLine(1, 2, 26, 6, 0, 0) + "1234567890123456789012345",
                       SensorLine(1, 1), SensorLine(2, 1)},
                      {MasterLine(1, 2, 26, 5, 0, 0), SensorLine(1, 99), SensorLine(2, 99)}}));
    ASSERT_EQ(l.outcome.result, LoadResult::Loaded);
    const MeasurementStore& s = l.store;
    ASSERT_EQ(s.Count(), 4u);
    const int hours[] = {0, 2, 4, 5};
    const double counts[] = {60, 80, 0, 99};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(FromSeconds(s.Timestamp(k)).hour, hours[k]) << k;
        EXPECT_EQ(test::ValueAt(s, 1, 1, k), counts[k]) << k;
        EXPECT_EQ(test::ValueAt(s, 1, 2, k), counts[k]) << k;
    }
    EXPECT_EQ(FromSeconds(*s.LastTimestamp()).hour, 5);
}

TEST(LoadDataFile, SensorLinesNeverAttachToAnEarlierMeasurement) {
    TempDir dir;
    // The second block lost its master line: its sensor line must not overwrite the first.
    const auto l = LoadText(
        dir, DataFileText(SampleBlock(1), {{MasterLine(1, 2, 26, 0, 0, 0), SensorLine(1, 60)},
                                           {"", SensorLine(1, 600)}}));
    ASSERT_EQ(l.store.Count(), 1u);
    EXPECT_EQ(test::ValueAt(l.store, 1, 1, 0), 60);
}

// The measurements are read in parts side by side; where the parts meet must not matter:
// blocks cut at any byte, drops on either side, LF and CR LF endings, a last block cut short.
TEST(LoadDataFile, ReadingInPartsGivesTheSameStore) {
    TempDir dir;
    std::vector<std::vector<std::string>> blocks;
    for (int i = 0; i < 240; ++i) {
        const int h = i % 24, day = 1 + (i / 24) % 28;
        std::vector<std::string> b = {
            MasterLine(day, 3, 26, h, i % 60, 0, 100 + i % 50, i * 37 % 4096),
            SensorLine(1, i * 11, i % 7, 30000 + i, 1000 + i, 150, 4000 + i, i % 4),
            SensorLine(2, i == 77 ? 0xFFFFFF : i * 3, 0, 31000 - i, 2000, 140, 0, 2)};
        if (i % 41 == 0) b[0] = MasterLine(31, 2, 26, h, 0, 0);  // impossible date
        if (i % 53 == 7) b[1] = "1\t0\tabc\t100";                // bad sensor value
        if (i % 67 == 5) b[0].clear();                           // lost master line
        if (i % 29 == 3) b[2] = "END";
        blocks.push_back(b);
    }
    std::string text = DataFileText(SampleBlock(2), blocks, false);
    // Every third line end without its CR.
    std::string mixed;
    int ends = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' && ++ends % 3 == 0)
            continue;
        mixed += text[i];
    }
    // The last block cut short, its last line without a line end.
    mixed.resize(mixed.size() - 30);
    WriteFile(dir / "parts.kvo", mixed);

    auto load = [&](int parts) {
        auto l = std::make_unique<Loaded>();
        l->outcome = LoadDataFile(dir / "parts.kvo", false, l->store, l->block, {}, {}, parts);
        return l;
    };
    const auto one = load(1);
    ASSERT_EQ(one->outcome.result, LoadResult::Loaded);
    ASSERT_GT(one->store.Count(), 200u);
    ASSERT_LT(one->store.Count(), 240u);
    for (const int parts : {2, 3, 7, 64, 1000}) {
        const auto many = load(parts);
        ASSERT_EQ(many->outcome.result, LoadResult::Loaded) << parts;
        const MeasurementStore& a = one->store;
        MeasurementStore& b = many->store;
        ASSERT_EQ(a.Count(), b.Count()) << parts;
        EXPECT_EQ(a.FirstTimestamp(), b.FirstTimestamp());
        EXPECT_EQ(a.LastTimestamp(), b.LastTimestamp());
        for (std::size_t k = 0; k < a.Count(); ++k) {
            ASSERT_EQ(a.Timestamp(k), b.Timestamp(k)) << parts << " " << k;
            for (int c = 1; c <= kChannelCount; ++c) {
                for (int slot = 1; slot <= 2; ++slot) {
                    ASSERT_EQ(a.Values(c, slot).empty(), b.Values(c, slot).empty());
                    if (a.Values(c, slot).empty()) continue;
                    ASSERT_EQ(a.Values(c, slot)[k], b.Values(c, slot)[k])
                        << "parts " << parts << " channel " << c << " slot " << slot << " k " << k;
                }
            }
        }
    }
}

TEST(ParseUnitLine, FieldsOfEveryShape) {
    // Every field is read from the text up to the next TAB after the unit number.
    auto line = [](const std::vector<std::string>& fields) {
        std::string s = "3";
        for (const auto& f : fields) s += "\t" + f;
        return s;
    };
    std::vector<std::string> sixteen(16, "7");
    struct Case {
        std::string field;  // put in position 5
        bool ok;
        std::int64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"9", true, 9},
        {"255", true, 255},
        {"12345678", true, 12345678},
        {"123456789", true, 123456789},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},  // beyond 32 bits
        {"-2147483648", true, -2147483648LL},
        {"00000042", true, 42},
        {"+5", true, 5},
        {" 6", true, 6},
        {"-0", true, 0},
        {"", false, 0},
        {"1a", false, 0},
        {"a1", false, 0},
        {"1.5", false, 0},
        {":", false, 0},
        {"/", false, 0},
        {"\xff", false, 0},
        {"1\r", false, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> f = sixteen;
        f[5] = c.field;
        std::int64_t v[16];
        const std::string text = line(f);
        EXPECT_EQ(ParseUnitLine(text, v), c.ok) << "'" << c.field << "'";
        EXPECT_EQ(v[5], c.value) << "'" << c.field << "'";
        EXPECT_EQ(v[4], 7);
        EXPECT_EQ(v[15], 7);
    }
    std::int64_t v[16];
    // Missing fields are empty; extra ones are ignored.
    EXPECT_FALSE(ParseUnitLine("1\t2\t3", v));
    EXPECT_EQ(v[0], 2);
    EXPECT_EQ(v[1], 3);
    EXPECT_EQ(v[2], 0);
    EXPECT_FALSE(ParseUnitLine("", v));
    std::vector<std::string> seventeen(17, "1");
    seventeen[16] = "x";
    EXPECT_TRUE(ParseUnitLine(line(seventeen), v));
    // A line far longer than usual: long blanks before the numbers.
    std::vector<std::string> wide(16, std::string(30, ' ') + "12");
    EXPECT_TRUE(ParseUnitLine(line(wide), v));
    EXPECT_EQ(v[15], 12);
}

// The word-at-a-time split of the usual line against the plain one: fields of 0 to 10
// characters, digits mostly, now and then a sign, a blank or a letter, lines of every length
// around the 64 bytes the fast split looks at, with too few and too many fields.
TEST(ParseUnitLine, FastSplitAgreesWithThePlainOne) {
    std::mt19937 rng(5);
    const std::string alphabet = "0123456789012345678901234567890123456789+- a";
    for (int i = 0; i < 200'000; ++i) {
        std::string text = std::to_string(rng() % 16);
        const int fields = 14 + static_cast<int>(rng() % 5);
        const unsigned widest = 1 + rng() % 10;
        for (int f = 0; f < fields; ++f) {
            text += '\t';
            const unsigned len = rng() % (widest + 1);
            for (unsigned k = 0; k < len; ++k)
                text += alphabet[rng() % (rng() % 8 == 0 ? alphabet.size() : 10)];
        }
        std::int64_t fast[16], plain[16];
        const bool a = ParseUnitLine(text, fast), b = ParseUnitLinePlain(text, plain);
        ASSERT_EQ(a, b) << text;
        for (int k = 0; k < 16; ++k) ASSERT_EQ(fast[k], plain[k]) << text << " field " << k;
    }
}

TEST(LoadDataFile, TheFirstErrorInTheFileIsTheOneReportedHoweverItIsSplit) {
    // A bad battery coefficient fails at the first measurement; a line far too long comes
    // much later. Reading from the top meets the coefficient first, so must every split.
    TempDir dir;
    ParameterBlock block = SampleBlock(1);
    block.SetField(0, master_field::kCoefBatt, "abc");
    std::vector<std::vector<std::string>> blocks;
    for (int i = 0; i < 200; ++i)
        blocks.push_back({MasterLine(1, 2, 26, i % 24, 0, 0), SensorLine(1, i)});
    blocks[0][0] = MasterLine(31, 2, 26, 0, 0, 0);  // dropped: the first measurement is block 1
    blocks[150][1] = std::string(40u << 20, 'x');   // too long even from any part's start
    WriteFile(dir / "f.kvo", DataFileText(block, blocks));
    for (const int parts : {1, 2, 3, 8}) {
        MeasurementStore store;
        ParameterBlock loaded;
        try {
            LoadDataFile(dir / "f.kvo", true, store, loaded, {}, {}, parts);
            ADD_FAILURE() << "no error with " << parts << " parts";
        } catch (const ConversionError& e) {
            EXPECT_NE(std::string(e.what()).find("'abc'"), std::string::npos) << parts;
            // Which file and which field.
            EXPECT_NE(std::string(e.what()).find(
                          "f.kvo: " + std::string(KeyOf(0, master_field::kCoefBatt)) + ": "),
                      std::string::npos)
                << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << parts << " parts: " << e.what();
        }
        EXPECT_EQ(store.Count(), 0u);
    }
}

TEST(LineReader, CountsLineFeedsOfTheSameFileOnly) {
    TempDir dir;
    WriteFile(dir / "a", "1\n2\r\n\n3");
    WriteFile(dir / "b", "x\n");
    const LineReader a(dir / "a");
    EXPECT_EQ(CountLineFeeds(dir / "a", 0, 8, a.Identity()), 3u);
    EXPECT_EQ(CountLineFeeds(dir / "a", 2, 5, a.Identity()), 1u);
    // The path now names another file: a reader of the first one must not take its lines.
    // (Windows refuses to replace a file that is open: the path keeps naming the same file.)
    std::error_code replaced;
    std::filesystem::rename(dir / "b", dir / "a", replaced);
    if (!replaced) {
        EXPECT_THROW(CountLineFeeds(dir / "a", 0, 2, a.Identity()), IoError);
    } else {
        EXPECT_EQ(CountLineFeeds(dir / "a", 0, 8, a.Identity()), 3u);
    }
}

// Folders and files named with letters beyond ASCII (a user's "Données", a Greek site name)
// are written, loaded, exported and merged like any other: the names reach the system whole.
TEST(LoadDataFile, NamesWithAnyLettersAreTheFilesTheySay) {
    TempDir dir;
    const std::filesystem::path folder = dir.Path() / std::filesystem::path(u8"Données Δ");
    std::filesystem::create_directory(folder);
    const auto file = folder / std::filesystem::path(u8"relevé ñ.kvo");
    const std::string text =
        DataFileText(SampleBlock(1), {{MasterLine(14, 6, 26, 10, 0, 0), SensorLine(1, 100)},
                                      {MasterLine(14, 6, 26, 11, 0, 0), SensorLine(1, 200)}});
    WriteFileSafely(file, text);
    EXPECT_EQ(test::ReadFile(file), text);
    Loaded l;
    l.outcome = LoadDataFile(file, true, l.store, l.block);
    ASSERT_EQ(l.outcome.result, LoadResult::Loaded);
    EXPECT_EQ(l.store.Count(), 2u);
    ExportRawText(file, folder / std::filesystem::path(u8"relevé ñ.txt"));
    EXPECT_NE(test::ReadFile(folder / std::filesystem::path(u8"relevé ñ.txt")).find("100"),
              std::string::npos);
    const auto merged = folder / std::filesystem::path(u8"tout é.kvo");
    ASSERT_TRUE(MergeDataFiles({file, file}, merged));
    EXPECT_GT(test::ReadFile(merged).size(), text.size());
    try {
        LoadDataFile(folder / std::filesystem::path(u8"absent é.kvo"), true, l.store, l.block);
        ADD_FAILURE() << "no error for a missing file";
    } catch (const IoError& e) {
        // The message names the file as the user wrote it (UTF-8).
        EXPECT_NE(std::string(e.what()).find("absent \xC3\xA9.kvo"), std::string::npos) << e.what();
    }
}

TEST(LoadDataFile, OlderLayoutWith32HeaderLines) {
    TempDir dir;
    ParameterBlock b = SampleBlock(1);
    std::string text = "HEADER\r\n";
    for (int i = 0; i < 31; ++i)
        text += std::string(MasterKeys()[i]) + ";" + b.Field(0, i) + ";\r\n";
    text += "COMMENTS;old probe;\r\n";
    for (int i = 0; i < 32; ++i)
        text += std::string(SensorKeys()[i]) + ";" + b.Field(1, i) + ";\r\n";
    text += "\r\nMEASUREMENTS\r\n" + MasterLine(3, 3, 9, 12, 0, 0) + "\r\n" + SensorLine(1, 120) +
            "\r\n\r\n";  // no END
    Loaded l;
    l.block = SampleBlock(5);  // leftovers from an earlier load must go
    WriteFile(dir / "old.kvo", text);
    l.outcome = LoadDataFile(dir / "old.kvo", true, l.store, l.block);
    ASSERT_EQ(l.outcome.result, LoadResult::Loaded);
    EXPECT_EQ(l.outcome.headerLines, 32);
    EXPECT_EQ(l.block.Field(0, 63), "old probe");
    EXPECT_EQ(l.block.Field(0, 31), "");
    EXPECT_EQ(l.block.Field(0, 40), "");
    EXPECT_EQ(l.block.Field(1, 4), "2.5");
    EXPECT_EQ(l.block.Field(1, 40), "");
    EXPECT_EQ(l.store.Count(), 1u);
    EXPECT_EQ(test::ValueAt(l.store, 1, 1, 0), 120);
    EXPECT_EQ(FromSeconds(l.store.Timestamp(0)).year, 2009);
}

TEST(LoadDataFile, EndMarkerAndMissingSections) {
    TempDir dir;
    const auto blocks =
        std::vector<std::vector<std::string>>{{MasterLine(1, 1, 26, 0, 0, 0), SensorLine(1, 1)},
                                              {MasterLine(1, 1, 26, 1, 0, 0), SensorLine(1, 2)}};
    const std::string noEnd = DataFileText(SampleBlock(1), blocks, false);
    auto l = LoadText(dir, noEnd, true);
    EXPECT_EQ(l.outcome.result, LoadResult::Refused);
    EXPECT_EQ(l.store.Count(), 0u);
    l = LoadText(dir, noEnd, false);  // Import
    EXPECT_EQ(l.outcome.result, LoadResult::Loaded);
    EXPECT_EQ(l.store.Count(), 2u);
    EXPECT_FALSE(l.outcome.lastBlockCut);

    // Cut in the middle of the last block: the complete blocks load, the cut one is dropped
    // and said, no measurement of invented zeros. Three sensors: the master line and one, two
    // sensor lines, or all three without the separator.
    const auto three = std::vector<std::vector<std::string>>{
        {MasterLine(1, 1, 26, 0, 0, 0), SensorLine(1, 1), SensorLine(2, 1), SensorLine(3, 1)},
        {MasterLine(1, 1, 26, 1, 0, 0), SensorLine(1, 2), SensorLine(2, 2), SensorLine(3, 2)}};
    const std::string whole = DataFileText(SampleBlock(3), three, false);
    for (int keptLines = 1; keptLines <= 4; ++keptLines) {
        // Drop the trailing separator and then the last (4 - keptLines) unit lines.
        std::string cut = whole;
        while (!cut.empty() && (cut.back() == '\r' || cut.back() == '\n')) cut.pop_back();
        for (int k = keptLines; k < 4; ++k) cut.erase(cut.rfind("\r\n"));
        cut += "\r\n";
        l = LoadText(dir, cut, false);
        EXPECT_EQ(l.outcome.result, LoadResult::Loaded) << keptLines;
        EXPECT_EQ(l.store.Count(), keptLines == 4 ? 2u : 1u) << keptLines;
        EXPECT_EQ(l.outcome.lastBlockCut, keptLines < 4) << keptLines;
    }

    const std::string full = DataFileText(SampleBlock(1), blocks);
    std::string noHeader = full;
    noHeader.replace(0, 6, "HEADxR");
    EXPECT_EQ(LoadText(dir, noHeader).outcome.result, LoadResult::Refused);
    std::string noMeasurements = full;
    noMeasurements.replace(noMeasurements.find("MEASUREMENTS"), 12, "MEASURExENTS");
    EXPECT_EQ(LoadText(dir, noMeasurements).outcome.result, LoadResult::Refused);

    l = LoadText(dir, DataFileText(SampleBlock(2), {}));
    EXPECT_EQ(l.outcome.result, LoadResult::Loaded);
    EXPECT_EQ(l.store.Count(), 0u);
    EXPECT_FALSE(l.store.FirstTimestamp());

    std::string lfOnly;
    for (char c : full)
        if (c != '\r') lfOnly += c;
    l = LoadText(dir, lfOnly);
    EXPECT_EQ(l.outcome.result, LoadResult::Loaded);
    EXPECT_EQ(l.store.Count(), 2u);
}

TEST(LoadDataFile, TwoLoadsInARowStartFromEmpty) {
    TempDir dir;
    Loaded l;
    WriteFile(dir / "a.kvo",
              DataFileText(SampleBlock(3), {{MasterLine(1, 1, 26, 0, 0, 0), SensorLine(1, 1),
                                             SensorLine(2, 2), SensorLine(3, 3)}}));
    WriteFile(dir / "b.kvo",
              DataFileText(SampleBlock(1), {{MasterLine(2, 1, 26, 0, 0, 0), SensorLine(1, 9)},
                                            {MasterLine(3, 1, 26, 0, 0, 0), SensorLine(1, 9)}}));
    ASSERT_EQ(LoadDataFile(dir / "a.kvo", true, l.store, l.block).result, LoadResult::Loaded);
    ASSERT_EQ(LoadDataFile(dir / "b.kvo", true, l.store, l.block).result, LoadResult::Loaded);
    EXPECT_EQ(l.store.Count(), 2u);
    EXPECT_EQ(l.store.SensorCount(), 1);
    EXPECT_FALSE(!l.store.Values(1, 3).empty());
    EXPECT_EQ(test::ValueAt(l.store, 1, 3, 0), 0);
    EXPECT_EQ(l.store.SensorConfiguration(3), 0);
    EXPECT_EQ(FromSeconds(*l.store.FirstTimestamp()).day, 2);
}

TEST(LoadDataFile, HoldsAllFifteenSensors) {
    TempDir dir;
    std::vector<std::string> block{MasterLine(1, 1, 26, 0, 0, 0)};
    for (int s = 1; s <= 15; ++s) block.push_back(SensorLine(s, s * 60));
    const auto l = LoadText(dir, DataFileText(SampleBlock(15), {block}));
    ASSERT_EQ(l.store.Count(), 1u);
    for (int s = 1; s <= 15; ++s) EXPECT_EQ(test::ValueAt(l.store, 1, s, 0), s * 60) << s;
}

TEST(LoadDataFile, BadHeaderNumbersAndCoefficientsEndTheLoadWithNothingHalfLoaded) {
    TempDir dir;
    const auto lines =
        std::vector<std::vector<std::string>>{{MasterLine(1, 1, 26, 0, 0, 0), SensorLine(1, 100)}};
    const struct {
        int unit, field;
        const char* value;
        const char* needle;
        bool arithmetic;
        bool headerNumber;  // named by its line (the HEADER line is line 1)
    } cases[] = {
        {0, master_field::kConfigProbe, "abc", "'abc'", false, true},
        {0, master_field::kNSlaves, "one", "'one'", false, true},
        {1, sensor_field::kConfigSensor, "0x1F", "'0x1F'", false, true},
        {1, sensor_field::kRnC, "2,5", "'2,5'", false, false},
        {0, master_field::kPeriod, "sixty", "'sixty'", false, false},
        {0, master_field::kPeriod, "0", "'0'", true, false},
    };
    for (const auto& c : cases) {
        ParameterBlock b = SampleBlock(1);
        b.SetField(c.unit, c.field, c.value);
        WriteFile(dir / "bad.kvo", DataFileText(b, lines));
        MeasurementStore store;
        ParameterBlock block;
        // A first, good load fills the store: the failed one must leave it empty.
        WriteFile(dir / "good.kvo", DataFileText(SampleBlock(1), lines));
        ASSERT_EQ(LoadDataFile(dir / "good.kvo", true, store, block).result, LoadResult::Loaded);
        try {
            LoadDataFile(dir / "bad.kvo", true, store, block);
            ADD_FAILURE() << "no error for " << c.value;
        } catch (const ArithmeticError& e) {
            EXPECT_TRUE(c.arithmetic) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
        } catch (const ConversionError& e) {
            EXPECT_FALSE(c.arithmetic) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
            // Which file, which line or which field.
            const std::string where =
                c.headerNumber ? "line " + std::to_string(2 + c.unit * 64 + c.field) + ": "
                               : std::string(KeyOf(c.unit, c.field));
            EXPECT_NE(std::string(e.what()).find("bad.kvo: " + where), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(store.Count(), 0u) << c.value;
    }
    MeasurementStore store;
    ParameterBlock block;
    EXPECT_THROW(LoadDataFile(dir / "absent.kvo", true, store, block), IoError);
}

TEST(LoadDataFile, ProgressAndCancel) {
    TempDir dir;
    std::vector<std::vector<std::string>> blocks;
    for (int i = 0; i < 20000; ++i)
        blocks.push_back({MasterLine(1 + i % 28, 1, 26, 0, 0, 0), SensorLine(1, i)});
    WriteFile(dir / "big.kvo", DataFileText(SampleBlock(1), blocks));
    MeasurementStore store;
    ParameterBlock block;
    std::vector<int> seen;
    auto r = LoadDataFile(dir / "big.kvo", true, store, block, [&](int p) { seen.push_back(p); });
    ASSERT_EQ(r.result, LoadResult::Loaded);
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.back(), 99);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
    for (int p : seen) EXPECT_LE(p, 100);

    r = LoadDataFile(dir / "big.kvo", true, store, block, {}, [] { return true; });
    EXPECT_EQ(r.result, LoadResult::Cancelled);
    EXPECT_EQ(store.Count(), 0u);
}

}  // namespace
}  // namespace kvo
