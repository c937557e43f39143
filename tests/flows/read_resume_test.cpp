// The part of an interrupted read as it is kept, replaced and refused, without a probe.

#include "flows/read_resume.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/date_time.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// `n` records of one sensor (32 bytes), numbered from `first`, every 15 minutes from `start`;
// `salt` changes their values.
std::string Records(int first, int n, const DateTime& start, int salt = 0) {
    std::string bytes;
    for (int r = first; r < first + n; ++r) {
        const DateTime dt = FromSeconds(ToSeconds(start) + std::int64_t{r} * 900);
        std::string rec(32, static_cast<char>(salt + r % 7));
        rec[0] = static_cast<char>(r >> 8);  // the measurement number, big-endian
        rec[1] = static_cast<char>(r & 0xFF);
        rec[2] = static_cast<char>(dt.day);
        rec[3] = static_cast<char>(dt.month);
        rec[4] = static_cast<char>(dt.year - 2000);
        rec[5] = static_cast<char>(dt.hour);
        rec[6] = static_cast<char>(dt.minute);
        rec[7] = static_cast<char>(dt.second);
        bytes += rec;
    }
    return bytes;
}

PartialRead Read(const char* probe, int announced) {
    PartialRead read;
    read.probeNumber = probe;
    read.sensors = 1;
    read.announced = announced;
    read.held = announced;
    return read;
}

const DateTime kStart{2026, 1, 1, 0, 0, 0};

TEST(PartialRead, KeptReplacedOnlyByMoreOrOtherRecordsAndRefusedWhenItsFilesDisagree) {
    TempDir dir;
    WriteFile(dir / "cut", Records(0, 10, kStart));
    EXPECT_EQ(KeepPartialRead(dir.Path(), dir / "cut", true, Read("207", 500)), 10);
    EXPECT_FALSE(std::filesystem::exists(dir / "cut"));
    auto part = LoadPartialRead(dir.Path());
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->held, 10);
    EXPECT_EQ(part->announced, 500);
    EXPECT_EQ(part->last, (DateTime{2026, 1, 1, 2, 15, 0}));
    EXPECT_EQ(ReadFile(dir / "meas.part"), Records(0, 10, kStart));

    // A later read of the same probe cut sooner: the part that goes further stays.
    WriteFile(dir / "meas.tmp", Records(0, 4, kStart));
    EXPECT_EQ(KeepPartialRead(dir.Path(), dir / "meas.tmp", false, Read("207", 520)), 10);
    EXPECT_EQ(ReadFile(dir / "meas.tmp"), Records(0, 4, kStart));  // a copy: the dump stays
    EXPECT_EQ(LoadPartialRead(dir.Path())->announced, 500);
    // Other records (erased and started again), or another probe: the new part replaces it.
    const struct {
        const char* probe;
        int salt;
    } replacing[] = {{"207", 1}, {"208", 0}};
    for (const auto& c : replacing) {
        WriteFile(dir / "cut", Records(0, 4, kStart, c.salt));
        EXPECT_EQ(KeepPartialRead(dir.Path(), dir / "cut", true, Read(c.probe, 30)), 4);
        EXPECT_EQ(ReadFile(dir / "meas.part"), Records(0, 4, kStart, c.salt));
        EXPECT_EQ(LoadPartialRead(dir.Path())->probeNumber, c.probe);
    }

    // A record without a valid date ends what is kept (the record before it with it): the
    // resume starts from a date.
    std::string tail = Records(0, 6, kStart);
    tail[5 * 32 + 3] = 13;  // month 13
    WriteFile(dir / "cut", tail);
    EXPECT_EQ(KeepPartialRead(dir.Path(), dir / "cut", true, Read("209", 30)), 4);
    EXPECT_EQ(ReadFile(dir / "meas.part"), Records(0, 4, kStart));
    std::string none = Records(0, 1, kStart);
    none[3] = 0;
    WriteFile(dir / "cut", none);
    EXPECT_EQ(KeepPartialRead(dir.Path(), dir / "cut", true, Read("210", 30)), 0);
    EXPECT_EQ(LoadPartialRead(dir.Path())->probeNumber, "209");

    // Byte loss on the link: a byte missing in record 4 (index 3) misaligns every record after
    // it. The records before the damaged one are kept, and the dropped ones are counted.
    std::string lost = Records(0, 12, kStart);
    lost.erase(3 * 32 + 20, 1);
    lost.resize(lost.size() / 32 * 32);
    WriteFile(dir / "cut", lost);
    int dropped = -1;
    EXPECT_EQ(KeepPartialRead(dir.Path(), dir / "cut", true, Read("211", 30), &dropped), 3);
    EXPECT_EQ(dropped, 8);
    EXPECT_EQ(ReadFile(dir / "meas.part"), Records(0, 3, kStart));
    // A number that does not follow stops the part there too, the record before it with it.
    std::string skipped = Records(0, 6, kStart);
    skipped[4 * 32 + 1] = 9;
    WriteFile(dir / "cut", skipped);
    EXPECT_EQ(KeepPartialRead(dir.Path(), dir / "cut", true, Read("212", 30), &dropped), 3);
    EXPECT_EQ(dropped, 3);

    // A part cut short (or grown) since its state was written is not resumed, nor removed.
    WriteFile(dir / "meas.part", Records(0, 2, kStart));
    EXPECT_FALSE(LoadPartialRead(dir.Path()).has_value());
    EXPECT_TRUE(std::filesystem::exists(dir / "meas.part.ini"));
    ForgetPartialRead(dir.Path());
    EXPECT_FALSE(std::filesystem::exists(dir / "meas.part"));
    EXPECT_FALSE(std::filesystem::exists(dir / "meas.part.ini"));
}

TEST(PartialRead, MergeDropsWhatIsHeldAndRefusesWhatDoesNotJoin) {
    // Held: records 0..99 (the last on 02/01 at 00:45); the interval from 02/01 brings 96..199.
    const std::string held = Records(0, 100, kStart);
    const std::string rest = Records(96, 104, kStart);
    const ResumedRecords merged = MergeResumedRecords(held, rest, 32, 200);
    EXPECT_TRUE(merged.refusal.empty());
    EXPECT_EQ(merged.resent, 4);
    EXPECT_EQ(merged.records, Records(0, 200, kStart));
    // Records made after the probe gave its count are left out.
    EXPECT_EQ(MergeResumedRecords(held, rest, 32, 150).records, Records(0, 150, kStart));
    // An interval read that stopped too: what joins makes a longer part.
    EXPECT_EQ(MergeResumedRecords(held, Records(96, 30, kStart), 32, 200, false).records,
              Records(0, 126, kStart));
    EXPECT_FALSE(MergeResumedRecords(held, Records(96, 3, kStart), 32, 200, false).refusal.empty());

    const struct {
        const char* what;
        std::string rest;
        int count;
    } refused[] = {
        {"fewer than announced", rest, 201},
        {"the last record held is missing", Records(100, 100, kStart), 200},
        {"another campaign", Records(96, 104, DateTime{2026, 1, 1, 0, 5, 0}), 200},
        {"nothing came", "", 200},
    };
    for (const auto& c : refused) {
        const ResumedRecords r = MergeResumedRecords(held, c.rest, 32, c.count);
        EXPECT_FALSE(r.refusal.empty()) << c.what;
        EXPECT_TRUE(r.records.empty()) << c.what;
    }

    // The same keys with other values: the records sent again are compared byte for byte, and
    // the refusal names the record and the bytes.
    std::string other = rest;
    other[2 * 32 + 20] = static_cast<char>(other[2 * 32 + 20] + 1);  // measurement 98
    const ResumedRecords r = MergeResumedRecords(held, other, 32, 200);
    EXPECT_TRUE(r.records.empty());
    EXPECT_NE(std::string(r.refusal).find("with other values"), std::string::npos) << r.refusal;
    EXPECT_EQ(r.detail.English(), "Measurement 98 (record 99 held): bytes 21 to 21 differ");
}

}  // namespace
}  // namespace kvo
