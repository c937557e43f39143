/*
 * Checks the merging of data files: the order of the list, the name of the result, the bytes
 * written, and what stays on disk when a merge fails. Sources are built as text in a temporary
 * directory, merged, and the result is compared with text built independently. Some results are
 * also read back through LoadDataFile into a store, which shows that the joined blocks still parse
 * as separate measurements. A first source without a header makes the merge return false, whereas
 * a missing source throws IoError.
 */
#include "data/merge.h"

#include <gtest/gtest.h>

#include "common/date_time.h"
#include "common/errors.h"
#include "data/load_data_file.h"
#include "data/measurement_store.h"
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

// Each block is a master line and the line of one sensor. The index i goes into both, so after a
// merge a value read back tells which block of its source it came from.
std::vector<std::vector<std::string>> Blocks(int count, int day) {
    std::vector<std::vector<std::string>> b;
    for (int i = 0; i < count; ++i)
        b.push_back({MasterLine(day, 1, 26, i, 0, 0), SensorLine(1, i)});
    return b;
}

TEST(Merge, OrderAndName) {
    std::vector<std::filesystem::path> list = {"/d/b.kvo", "/d/A.kvo", "/d/c.kvo", "/d/a.kvo"};
    SortMergeList(list);
    EXPECT_EQ(list,
              (std::vector<std::filesystem::path>{"/d/A.kvo", "/d/a.kvo", "/d/b.kvo", "/d/c.kvo"}));
    // The name comes from the stem of the source and the folder from the first argument; a slash
    // at the end of that folder is not doubled.
    EXPECT_EQ(MergeDestinationName("/out", "/d/site_b.kvo"), "/out/site_b_all.kvo");
    EXPECT_EQ(MergeDestinationName("/out/", "/d/b.kvo"), "/out/b_all.kvo");
}

TEST(Merge, ThreeAndFourBlocksGiveSevenWithTheRightSeparators) {
    TempDir dir;
    const ParameterBlock p1 = SampleBlock(1);
    ParameterBlock p2 = SampleBlock(1);
    // Makes the two headers differ, so the comparison with text built from p1 fails if anything of
    // the second header gets through.
    p2.SetField(0, 0, "999");  // the second header is ignored
    WriteFile(dir / "a.kvo", DataFileText(p1, Blocks(3, 1)));
    WriteFile(dir / "b.kvo", DataFileText(p2, Blocks(4, 2)));
    std::vector<int> progress;
    ASSERT_TRUE(MergeDataFiles({dir / "a.kvo", dir / "b.kvo"}, dir / "b_all.kvo",
                               [&](int p) { progress.push_back(p); }));
    std::vector<std::vector<std::string>> all = Blocks(3, 1);
    for (auto& b : Blocks(4, 2)) all.push_back(b);
    EXPECT_EQ(ReadFile(dir / "b_all.kvo"), DataFileText(p1, all));
    // The steps are thirds of 100, rounded to the nearest integer: 33.3 gives 33 and 66.7 gives
    // 67.
    EXPECT_EQ(progress, (std::vector<int>{0, 33, 67, 100}));

    MeasurementStore store;
    ParameterBlock block;
    ASSERT_EQ(LoadDataFile(dir / "b_all.kvo", true, store, block).result, LoadResult::Loaded);
    EXPECT_EQ(store.Count(), 7u);
}

TEST(Merge, OneFileGivesACopyAndAFileWithItselfGivesItsMeasurementsTwice) {
    TempDir dir;
    const std::string a = DataFileText(SampleBlock(1), Blocks(3, 1));
    WriteFile(dir / "a.kvo", a);
    ASSERT_TRUE(MergeDataFiles({dir / "a.kvo"}, dir / "one.kvo"));
    EXPECT_EQ(ReadFile(dir / "one.kvo"), a);
    // The same path twice is not reduced to one: three blocks become six, with a separator between
    // the copies.
    ASSERT_TRUE(MergeDataFiles({dir / "a.kvo", dir / "a.kvo"}, dir / "two.kvo"));
    auto twice = Blocks(3, 1);
    for (auto& b : Blocks(3, 1)) twice.push_back(b);
    EXPECT_EQ(ReadFile(dir / "two.kvo"), DataFileText(SampleBlock(1), twice));
}

TEST(Merge, FirstSourceWithoutHeaderWritesNothing) {
    TempDir dir;
    WriteFile(dir / "bad.kvo", "MEASUREMENTS\r\nEND\r\n");
    WriteFile(dir / "a.kvo", DataFileText(SampleBlock(1), Blocks(1, 1)));
    // The destination exists beforehand, so the test shows that a refused merge neither empties
    // nor replaces it.
    WriteFile(dir / "out.kvo", "previous");
    EXPECT_FALSE(MergeDataFiles({dir / "bad.kvo", dir / "a.kvo"}, dir / "out.kvo"));
    EXPECT_EQ(ReadFile(dir / "out.kvo"), "previous");
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

using test::DataFileText;

TEST(Merge, EmptyOrUnfinishedSourcesKeepTheBlocksAligned) {
    test::TempDir dir;
    const ParameterBlock p = test::SampleBlock(1);
    test::WriteFile(dir / "a.kvo", test::DataFileText(p, Blocks(3, 1)));
    test::WriteFile(dir / "b.kvo", test::DataFileText(p, {}));  // MEASUREMENTS, END only
    std::string unfinished =
        test::DataFileText(p, Blocks(2, 2), /*withEnd=*/false);  // ends with a blank
    // This source now has a blank line right before END, so the merge must not add another
    // separator after it.
    unfinished += "END\r\n";
    test::WriteFile(dir / "c.kvo", unfinished);
    test::WriteFile(dir / "d.kvo", test::DataFileText(p, Blocks(4, 3)));
    ASSERT_TRUE(MergeDataFiles({dir / "a.kvo", dir / "b.kvo", dir / "c.kvo", dir / "d.kvo"},
                               dir / "m.kvo"));
    MeasurementStore store;
    ParameterBlock block;
    ASSERT_EQ(LoadDataFile(dir / "m.kvo", true, store, block).result, LoadResult::Loaded);
    // 3 + 0 + 2 + 4 blocks: a.kvo fills indexes 0 to 2, c.kvo 3 and 4, d.kvo 5 to 8.
    EXPECT_EQ(store.Count(), 9u);
    EXPECT_EQ(FromSeconds(store.Timestamp(8)).day, 3);
    EXPECT_EQ(test::ValueAt(store, 1, 1, 8), 3);  // the last block of d.kvo: count 3 at 60 minutes
    EXPECT_EQ(test::ValueAt(store, 1, 1, 4), 1);  // the second block of c.kvo
}

// Every line of the measurements ends in CR LF in the merged file, whatever it ended with in
// its source; the first line holding END stops a source and is kept unless it is END alone.
TEST(Merge, LineEndsAndEndMarksOfEveryKind) {
    test::TempDir dir;
    const std::string head = "HEADER\r\nNAME=x\r\nMEASUREMENTS\r\n";
    struct Source {
        std::string body;      // after MEASUREMENTS
        std::string expected;  // what the merge takes from it
    };
    const std::string many = [] {
        std::string s;
        for (int i = 0; i < 400000; ++i)
            s += std::to_string(i) + "\t1\t2\r\n";  // beyond one read chunk
        return s;
    }();
    const Source sources[] = {
        {"1\t2\r\n3\t4\n\n5\r\r\nEND\r\nlost\r\n", "1\t2\r\n3\t4\r\n\r\n5\r\r\n"},
        {many + "6\tEND7\r\n8\r\n", many + "6\tEND7\r\n"},
        {"\n9\t9\nEN\nlast without end", "\r\n9\t9\r\nEN\r\nlast without end\r\n"},
        {"", ""},
        {"7\t7\r", "7\t7\r\n"},   // a last line without line end loses its CR, as when read
        {"8\r\nEND\r", "8\r\n"},  // END there too
        {many + "\r\n", many + "\r\n"},
    };
    std::vector<std::filesystem::path> paths;
    std::string expected = head;
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        paths.push_back(dir / ("s" + std::to_string(i) + ".kvo"));
        test::WriteFile(paths.back(), head + sources[i].body);
        expected += sources[i].expected;
        const bool last = i + 1 == std::size(sources);
        const std::string& e = sources[i].expected;
        if (last) {
            expected += "END\r\n";
        } else if (!e.empty() && !(e.size() == 2 || e.substr(e.size() - 3) == "\n\r\n")) {
            expected += "\r\n";
        }
    }
    ASSERT_TRUE(MergeDataFiles(paths, dir / "m.kvo"));
    EXPECT_EQ(ReadFile(dir / "m.kvo"), expected);
}

TEST(Merge, ASourceThatCannotBeReadLeavesNothingBehind) {
    test::TempDir dir;
    const ParameterBlock p = test::SampleBlock(1);
    test::WriteFile(dir / "a.kvo", test::DataFileText(p, Blocks(3, 1)));
    test::WriteFile(dir / "m.kvo", "the previous result");
    // The missing file stands second, after a readable one, so the failure is not at the first
    // source.
    EXPECT_THROW(MergeDataFiles({dir / "a.kvo", dir / "gone.kvo", dir / "a.kvo"}, dir / "m.kvo"),
                 IoError);
    EXPECT_EQ(ReadFile(dir / "m.kvo"), "the previous result");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    // The two are a.kvo and m.kvo.
    EXPECT_EQ(files, 2u);  // no temporary file left
}

// Files are taken in the order picked up to the first without END; those after it are not
// even read.
TEST(Merge, PicksStopAtTheFirstFileWithoutEnd) {
    TempDir dir;
    WriteFile(dir / "a.kvo", DataFileText(SampleBlock(1), Blocks(1, 1)));
    WriteFile(dir / "b.kvo", DataFileText(SampleBlock(1), Blocks(1, 2), /*withEnd=*/false));
    WriteFile(dir / "c.kvo", DataFileText(SampleBlock(1), Blocks(1, 3)));
    MergePicks picks = CheckMergePicks({dir / "c.kvo", dir / "b.kvo", dir / "a.kvo"});
    EXPECT_EQ(picks.taken, std::vector<std::filesystem::path>{dir / "c.kvo"});
    EXPECT_EQ(picks.invalid, dir / "b.kvo");
    // missing.kvo would throw if it were opened, as the last check shows, so returning normally
    // proves that the check stopped at b.kvo.
    picks = CheckMergePicks({dir / "b.kvo", dir / "missing.kvo"});
    EXPECT_TRUE(picks.taken.empty());
    EXPECT_EQ(picks.invalid, dir / "b.kvo");
    picks = CheckMergePicks({dir / "a.kvo", dir / "a.kvo", dir / "c.kvo"});
    EXPECT_EQ(picks.taken.size(), 3u);
    EXPECT_TRUE(picks.invalid.empty());
    EXPECT_THROW(CheckMergePicks({dir / "missing.kvo"}), IoError);
}

}  // namespace
}  // namespace kvo
