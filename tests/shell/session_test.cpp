// The session over the working copy: reads that are not saved, a cancelled read, and opening
// the working copy itself, as the main window runs them.

#include "shell/session.h"

#include <gtest/gtest.h>

#include "common/safe_file.h"
#include "flows/read_all_data.h"
#include "link/qpx204/usb_probe_link.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;

struct SessionRig {
    test::TempDir dir;
    FakeLinkClock clock;
    sim::Qpx204 probe{clock};
    sim::SimUsbDevice device{probe};
    UsbLink link{device, clock, dir.Path()};
    UsbProbeLink probeLink{link};
    ParameterBlock block;
    MeasurementStore store;
    Session session{dir.Path(), block, store};
    ReadingSink sink;

    // The main window's Read All Data: the session closed, then the flow.
    FlowOutcome Read(int records, CancelCheck abort = {}) {
        probe.GenerateCampaign(1, records, 15, DateTime{2026, 1, 1, 0, 0, 0});
        session.FermerSession();
        const auto r = ReadAllData(probeLink, session.Working(), ReadAllDataRequest{}, block, store,
                                   sink, abort);
        if (r.outcome == FlowOutcome::Loaded) session.ReadLoaded(store.Count());
        return r.outcome;
    }
};

TEST(Session, TwoUnsavedReadsInARowKeepTheFirstAsMeas1) {
    SessionRig r;
    ASSERT_EQ(r.Read(20), FlowOutcome::Loaded);
    const std::string first = ReadFile(r.dir / "meas.kvo");
    ASSERT_EQ(r.Read(30), FlowOutcome::Loaded);
    EXPECT_EQ(ReadFile(r.dir / "meas1.kvo"), first);
    EXPECT_NE(ReadFile(r.dir / "meas.kvo"), first);
    EXPECT_FALSE(std::filesystem::exists(r.dir / "meas2.kvo"));
}

TEST(Session, ACancelledSecondReadLeavesTheUnsavedReadInPlace) {
    SessionRig r;
    ASSERT_EQ(r.Read(20), FlowOutcome::Loaded);
    const std::string first = ReadFile(r.dir / "meas.kvo");
    r.device.buffersPerPoll = 8;
    int polls = 0;
    ASSERT_EQ(r.Read(3000, [&] { return ++polls > 10; }), FlowOutcome::Cancelled);
    EXPECT_EQ(ReadFile(r.dir / "meas.kvo"), first);
    EXPECT_FALSE(std::filesystem::exists(r.dir / "meas1.kvo"));
    // Still the only copy of that read: the next file opened keeps it.
    EXPECT_TRUE(r.session.Working().HoldsUnsavedRead());
}

TEST(Session, OpeningTheWorkingCopyItselfAfterAnUnsavedRead) {
    SessionRig r;
    ASSERT_EQ(r.Read(20), FlowOutcome::Loaded);
    const std::string read = ReadFile(r.dir / "meas.kvo");
    r.session.FermerSession();
    ASSERT_TRUE(r.session.OuvrirSession(r.dir / "meas.kvo", true));
    EXPECT_EQ(r.session.State(), SessionState::Unsaved);
    EXPECT_EQ(r.store.Count(), 20u);
    EXPECT_EQ(ReadFile(r.dir / "meas.kvo"), read);
    EXPECT_EQ(ReadFile(r.dir / "meas.bak"), read);
    EXPECT_EQ(ReadFile(r.dir / "meas1.kvo"), read);  // the read, kept once
    EXPECT_FALSE(std::filesystem::exists(r.dir / "meas.new"));
    // A file the loader refuses changes nothing.
    test::WriteFile(r.dir / "bad.kvo", "not a data file");
    EXPECT_FALSE(r.session.OuvrirSession(r.dir / "bad.kvo", true));
    EXPECT_EQ(ReadFile(r.dir / "meas.kvo"), read);
    EXPECT_FALSE(std::filesystem::exists(r.dir / "meas2.kvo"));
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

// Save As never writes onto the working copy (the next read replaces it), nor a hard link to
// it or a folder: refused with the read still unsaved.
TEST(Session, SaveAsRefusesTheWorkingCopyItself) {
    SessionRig r;
    ASSERT_EQ(r.Read(20), FlowOutcome::Loaded);
    const std::string read = ReadFile(r.dir / "meas.kvo");
    std::filesystem::create_hard_link(r.dir / "meas.kvo", r.dir / "link.kvo");
    std::filesystem::create_directory(r.dir / "folder.kvo");
    for (const char* dest : {"meas.kvo", "link.kvo", "folder.kvo"}) {
        EXPECT_THROW(r.session.SaveAs(r.dir / dest), DestinationRefused) << dest;
        EXPECT_EQ(r.session.State(), SessionState::Unsaved) << dest;
    }
    EXPECT_EQ(ReadFile(r.dir / "meas.kvo"), read);
    r.session.SaveAs(r.dir / "site.kvo");
    EXPECT_EQ(r.session.State(), SessionState::Saved);
}

}  // namespace
}  // namespace kvo
