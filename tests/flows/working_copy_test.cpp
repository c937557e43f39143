// The working copy and its backups: a read or an open replaces meas.kvo only once its new
// content is converted and loaded, and keeps the previous one as meas1.kvo by one rule.

#include "flows/working_copy.h"

#include <gtest/gtest.h>

#include <map>

#include "common/errors.h"
#include "flows/read_all_data.h"
#include "link/qpx204/usb_probe_link.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The data files of the folder with their bytes, and any staged file left behind; the raw
// dumps of the transfer are temporary files that the next read overwrites.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        if (name != "meas.tmp" && name != "read.tmp") files[name] = ReadFile(e.path());
    }
    return files;
}

struct Reader {
    TempDir dir;
    FakeLinkClock clock;
    sim::Qpx204 probe{clock};
    sim::SimUsbDevice device{probe};
    UsbLink link{device, clock, dir.Path()};
    UsbProbeLink probeLink{link};
    WorkingCopy workingCopy{dir.Path()};
    ParameterBlock block;
    MeasurementStore store;
    ReadingSink sink;

    FlowOutcome Read() {
        return ReadAllData(probeLink, workingCopy, ReadAllDataRequest{}, block, store, sink, {})
            .outcome;
    }
};

// A backup that cannot be moved (here a folder where meas9.kvo would go... and stays) stops the
// shift of the backups: the read is refused rather than lay the new data over the only copy
// of the previous ones.
TEST(WorkingCopy, AReadWhoseBackupsCannotShiftKeepsTheWorkingCopy) {
    Reader r;
    r.probe.GenerateCampaign(1, 50, 15, DateTime{2026, 1, 1, 0, 0, 0});
    WriteFile(r.dir / "meas.kvo", "working copy");
    for (int d = 1; d <= 8; ++d) WriteFile(r.dir / ("meas" + std::to_string(d) + ".kvo"), "backup");
    std::filesystem::create_directory(r.dir / "meas9.kvo");
    WriteFile(r.dir / "meas9.kvo" / "inside", "keeps the folder from going");
    try {
        r.Read();
        ADD_FAILURE() << "the read went on";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("nothing was changed"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(r.dir / "meas.kvo"), "working copy");
    EXPECT_FALSE(std::filesystem::exists(r.dir / "meas.new"));
}

TEST(WorkingCopy, AReadThatFailsInLoadingLeavesEveryFileAsItWas) {
    Reader r;
    r.probe.GenerateCampaign(2, 50, 15, DateTime{2026, 1, 1, 0, 0, 0});
    r.probe.Parameters().SetField(0, master_field::kPeriod,
                                  "0");  // the radon formula divides by it
    WriteFile(r.dir / "meas.kvo", "working copy");
    for (int d = 1; d <= 3; ++d)
        WriteFile(r.dir / ("meas" + std::to_string(d) + ".kvo"), "backup " + std::to_string(d));
    for (int attempt = 0; attempt < 3; ++attempt) {
        FlowOutcome outcome = FlowOutcome::Loaded;
        try {
            outcome = r.Read();
        } catch (const std::exception&) {
            outcome = FlowOutcome::InvalidFile;  // the general error report's case
        }
        EXPECT_NE(outcome, FlowOutcome::Loaded);
        EXPECT_EQ(Snapshot(r.dir), (std::map<std::string, std::string>{{"meas.kvo", "working copy"},
                                                                       {"meas1.kvo", "backup 1"},
                                                                       {"meas2.kvo", "backup 2"},
                                                                       {"meas3.kvo", "backup 3"}}))
            << "attempt " << attempt;
    }
    EXPECT_FALSE(r.device.IsOpen());
}

TEST(WorkingCopy, ReplacementKeepsThePreviousCopyByOneRule) {
    // A read always keeps the previous working copy; an opened file keeps it only when it is a
    // read not yet saved.
    const struct {
        const char* name;
        WorkingCopy::Source first;
        bool savedBetween;
        WorkingCopy::Source second;
        bool firstKept;
    } cases[] = {
        {"read, read", WorkingCopy::Source::Read, false, WorkingCopy::Source::Read, true},
        {"read, open", WorkingCopy::Source::Read, false, WorkingCopy::Source::File, true},
        {"read, save, open", WorkingCopy::Source::Read, true, WorkingCopy::Source::File, false},
        {"open, read", WorkingCopy::Source::File, false, WorkingCopy::Source::Read, true},
        {"open, open", WorkingCopy::Source::File, false, WorkingCopy::Source::File, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WorkingCopy wc(dir.Path());
        WriteFile(wc.StagingPath(), "first");
        wc.Replace(wc.StagingPath(), c.first);
        if (c.savedBetween) wc.MarkSaved();
        WriteFile(wc.StagingPath(), "second");
        wc.Replace(wc.StagingPath(), c.second);
        EXPECT_EQ(ReadFile(wc.Path()), "second") << c.name;
        EXPECT_FALSE(std::filesystem::exists(wc.StagingPath())) << c.name;
        EXPECT_EQ(std::filesystem::exists(dir / "meas1.kvo"), c.firstKept) << c.name;
        if (c.firstKept) {
            EXPECT_EQ(ReadFile(dir / "meas1.kvo"), "first") << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "meas2.kvo")) << c.name;  // kept once
    }
}

// The last rename of a read fails (the seam of the rename): the backups shift back and meas.kvo
// and meas1..meas9.kvo are exactly as before, meas9.kvo included; a rename that works moves
// everything up by one as usual.
TEST(WorkingCopy, AFailedLastRenameShiftsTheBackupsBack) {
    for (const bool fails : {true, false}) {
        TempDir dir;
        WriteFile(dir / "meas.kvo", "current");
        for (int d = 1; d <= 9; ++d)
            WriteFile(dir / ("meas" + std::to_string(d) + ".kvo"), "b" + std::to_string(d));
        WriteFile(dir / "staged.kvo", "new");
        WorkingCopy copy(dir.Path());
        if (fails) {
            copy.renameIntoPlace = [](const std::filesystem::path&, const std::filesystem::path&,
                                      std::error_code& ec) {
                ec = std::make_error_code(std::errc::io_error);
            };
            EXPECT_THROW(copy.Replace(dir / "staged.kvo", WorkingCopy::Source::Read), IoError);
            EXPECT_EQ(ReadFile(dir / "meas.kvo"), "current");
            for (int d = 1; d <= 9; ++d)
                EXPECT_EQ(ReadFile(dir / ("meas" + std::to_string(d) + ".kvo")),
                          "b" + std::to_string(d))
                    << d;
        } else {
            copy.Replace(dir / "staged.kvo", WorkingCopy::Source::Read);
            EXPECT_EQ(ReadFile(dir / "meas.kvo"), "new");
            EXPECT_EQ(ReadFile(dir / "meas1.kvo"), "current");
            EXPECT_EQ(ReadFile(dir / "meas9.kvo"), "b8");
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "meas9.kvo.parked"));
    }
}

}  // namespace
}  // namespace kvo
