// Read All Data from the simulated probe to a loaded data file, and every way it can end.

#include "flows/read_all_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/errors.h"
#include "data/data_file.h"
#include "link/qpx204/usb_probe_link.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/store_checks.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using sim::UsbFault;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The whole chain from simulated probe to store, in one temporary folder. Declaration order
// matters, since each layer is built from one above it: the clock feeds the probe, the probe the
// device, the device the link. The link and the working copy share the folder, so a test can look
// there for every file a read leaves.
struct Flow {
    TempDir dir;
    FakeLinkClock clock;
    sim::Qpx204 probe{clock};
    sim::SimUsbDevice device{probe};
    UsbLink link{device, clock, dir.Path()};
    UsbProbeLink probeLink{link};
    ParameterBlock block;
    MeasurementStore store;
    struct Sink : ReadingSink {
        std::string maintenance;
        bool cancelEnabled = false;
        void SetNextMaintenance(std::string_view t) override { maintenance = t; }
        // Latches: once cancelling has been enabled this stays true, even if the flow disables it
        // again at the end. False therefore means that it was never enabled.
        void EnableCancel(bool e) override { cancelEnabled = cancelEnabled || e; }
    } sink;

    WorkingCopy workingCopy{dir.Path()};

    // Without an `abort` argument the check is empty and the read runs to its end.
    ReadAllDataResult Run(Memory memory = Memory::Internal, CancelCheck abort = {}) {
        ReadAllDataRequest req;
        req.memory = memory;
        return ReadAllData(probeLink, workingCopy, req, block, store, sink, abort);
    }
};

TEST(ReadAllData, FromProbeToLoadedStore) {
    Flow f;
    f.probe.GenerateCampaign(3, 2000, 15, DateTime{2026, 11, 16, 12, 0, 0});
    // An older file in place, to see that a successful read moves it to meas1.kvo rather than
    // overwriting it.
    WriteFile(f.dir / "meas.kvo", "the previous working copy");
    const auto r = f.Run();
    // ASSERT, because the checks on the store below mean nothing unless a file was loaded.
    ASSERT_EQ(r.outcome, FlowOutcome::Loaded);
    EXPECT_EQ(r.parameters.version, "1.5");
    EXPECT_EQ(r.counter, 2000);
    EXPECT_EQ(f.store.Count(), 2000u);
    EXPECT_EQ(f.store.SensorCount(), 3);
    EXPECT_EQ(ReadFile(f.dir / "meas1.kvo"), "the previous working copy");
    EXPECT_EQ(f.sink.maintenance, "November 2027");
    EXPECT_TRUE(f.sink.cancelEnabled);
    EXPECT_FALSE(f.device.IsOpen());
    // Plausible physical values.
    const auto radon = f.store.Values(2, 1);
    EXPECT_GT(*std::max_element(radon.begin(), radon.end()), 100);
    // Accepts 998 to 1028.
    EXPECT_NEAR(test::ValueAt(f.store, 5, 2, 10), 1013, 15);
}

// Two reads in one working folder: the second is refused at once, before the probe is
// touched, and names the folder; once the first is over, reads go on.
TEST(ReadAllData, OneReadAtATimeInAWorkingFolder) {
    Flow f;
    f.probe.GenerateCampaign(1, 100, 15, DateTime{2026, 11, 16, 12, 0, 0});
    {
        // Held for this inner block alone. Its destructor frees the folder at the closing brace,
        // which lets the last read of the test succeed.
        const auto first = f.workingCopy.LockForRead();  // as another process's read holds it
        // Caught by hand rather than with EXPECT_THROW, because the message must also name the
        // folder.
        try {
            f.Run();
            ADD_FAILURE() << "a second read went on";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("Another read is using " + f.dir.Path().string()),
                      std::string::npos)
                << e.what();
        }
        // A device that is not open and a folder without meas.kvo show that the refusal left
        // nothing behind.
        EXPECT_FALSE(f.device.IsOpen());
        EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.kvo"));
    }
    EXPECT_EQ(f.Run().outcome, FlowOutcome::Loaded);
}

// What the probe announced, what arrived and what was kept: told when they differ (and kept in
// meas.log); a read that keeps fewer than half of them changes nothing.
TEST(ReadAllData, MeasurementsLostOnTheWayAreReported) {
    // Out of 100 measurements, 2 damaged leave 98, enough to load. 60 damaged leave 40, fewer than
    // half, and the read is rejected.
    for (const int damaged : {2, 60}) {
        Flow f;
        f.probe.GenerateCampaign(1, 100, 15, DateTime{2026, 11, 16, 12, 0, 0});
        // A reference, so the bytes changed below are the ones the probe will send.
        auto& memory = f.probe.Memory(0);
        // 32 bytes per record. For r = 10 the month byte is at 10 * 32 + 3 = 323.
        const std::size_t record = 2 * 16;  // master and one sensor
        for (int r = 10; r < 10 + damaged; ++r)
            memory[static_cast<std::size_t>(r) * record + 3] = 13;  // month 13
        WriteFile(f.dir / "meas.kvo", "the previous working copy");
        const auto r = f.Run();
        const ReadReport& report = f.workingCopy.LastRead();
        EXPECT_EQ(report.announced, 100u);
        // Damaged records still travel at full length, so all 100 arrive. They are lost later,
        // when their date is found invalid.
        EXPECT_EQ(report.arrived, 100u);
        EXPECT_EQ(report.kept, 100u - static_cast<unsigned>(damaged));
        // ASSERT guards the index on the next check: element 0 of an empty list must not be read.
        ASSERT_FALSE(report.firstDropped.empty());
        // Counted from 1: the first record damaged has index 10, so it is measurement 11.
        EXPECT_EQ(report.firstDropped[0], 11u);
        // The log is written in both cases, also when the read itself is rejected.
        EXPECT_EQ(ReadFile(f.dir / "meas.log"), report.Text());
        if (damaged == 2) {
            EXPECT_EQ(r.outcome, FlowOutcome::Loaded);
            // Loaded does not mean complete: the report is what tells the user that two
            // measurements are missing.
            EXPECT_FALSE(report.Whole());
            EXPECT_NE(report.Text().find("Measurements kept: 98"), std::string::npos)
                << report.Text();
            EXPECT_EQ(ReadFile(f.dir / "meas1.kvo"), "the previous working copy");
        } else {
            EXPECT_EQ(r.outcome, FlowOutcome::ReadDamaged);
            // The rejected read leaves the old file under its own name. It was not moved to
            // meas1.kvo, and the store stays empty.
            EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "the previous working copy");
            EXPECT_FALSE(std::filesystem::exists(f.dir / "meas1.kvo"));
            EXPECT_EQ(f.store.Count(), 0u);
        }
    }
}

// A working folder that fills up during the read: the reason is said, and no partial file is
// left beside the working copy, which is as it was. (Needs a small file system of its own:
// skipped where one cannot be mounted.)
TEST(ReadAllData, AFullDiskIsSaidAndLeavesNoPartialFile) {
    TempDir dir;
    const auto tiny = dir / "tiny";
    std::filesystem::create_directory(tiny);
    const std::string mount =
        "mount -t tmpfs -o size=128k tmpfs '" + tiny.string() + "' 2>/dev/null";
    // The skip returns from the test here, before the guard below exists, so nothing is unmounted
    // that was never mounted.
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no small file system can be mounted here";
    // Unmounts on every way out. It is declared after `dir` and before the link and the working
    // copy, so those are destroyed first, then the file system is unmounted, and the temporary
    // folder goes last.
    struct Unmount {
        std::string path;
        ~Unmount() { std::system(("umount '" + path + "'").c_str()); }
    } unmount{tiny.string()};
    FakeLinkClock clock;
    sim::Qpx204 probe{clock};
    // Four units of 16 bytes make 64 bytes a record. The 131,072 bytes of the small file system
    // hold at most 2,048 such records, so 5,000 cannot fit.
    probe.GenerateCampaign(3, 5000, 15, DateTime{2026, 11, 16, 12, 0, 0});  // 320 KB of memory
    sim::SimUsbDevice device{probe};
    // The link and the working copy both use the small file system, so that whatever either of
    // them writes counts against its limit.
    UsbLink link{device, clock, tiny};
    UsbProbeLink probeLink{link};
    WorkingCopy workingCopy{tiny};
    WriteFile(tiny / "meas.kvo", "the previous working copy");
    ParameterBlock block;
    MeasurementStore store;
    ReadingSink sink;
    try {
        ReadAllData(probeLink, workingCopy, ReadAllDataRequest{}, block, store, sink, {});
        ADD_FAILURE() << "no error on a full disk";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(device.IsOpen());
    // Goes through the whole folder, so a leftover fails the test whatever its name.
    for (const auto& entry : std::filesystem::directory_iterator(tiny)) {
        EXPECT_EQ(entry.path().filename(), "meas.kvo") << entry.path();
    }
    EXPECT_EQ(ReadFile(tiny / "meas.kvo"), "the previous working copy");
}

TEST(ReadAllData, AReplayComesBackAsTheSameDataFileAsAConversion) {
    Flow f;
    ParameterBlock block;
    // Gives every field a recognisable text, f0, f1 and so on. The lines that follow replace some
    // of them with numbers.
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) block.SetField(u, i, "f" + std::to_string(i));
    block.SetField(0, master_field::kNSlaves, "2");
    block.SetField(0, master_field::kPeriod, "30");
    block.SetField(0, master_field::kCoefBatt, "0.07");
    block.SetField(0, master_field::kConfigProbe, "0");
    for (int s = 1; s <= 2; ++s) {
        block.SetField(s, sensor_field::kConfigSensor, "255");
        for (int i = 4; i <= 19; ++i) block.SetField(s, i, "0.5");
    }
    // Serves just to produce memory bytes. Its own parameters are not used: the replay pairs these
    // bytes with the block built above.
    sim::Qpx204 scratch(f.clock);
    // Two sensors and 30 minutes must agree with the sensor count and period set in the block, or
    // the dump would be cut into records of the wrong size.
    scratch.GenerateCampaign(2, 300, 30, DateTime{2025, 3, 1, 0, 0, 0});
    const std::vector<std::uint8_t> dump = scratch.Memory(0);
    f.probe.LoadReplay(block, dump);
    ASSERT_EQ(f.Run().outcome, FlowOutcome::Loaded);
    WriteFile(f.dir / "replay.tmp", std::string(dump.begin(), dump.end()));
    // The same bytes and block go straight through the converter, without a probe. Comparing the
    // two files byte for byte then shows that the read over USB adds and loses nothing.
    ConvertRawDump(f.dir / "replay.tmp", f.dir / "expected.kvo", block);
    EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), ReadFile(f.dir / "expected.kvo"));
}

TEST(ReadAllData, OutcomesWithoutData) {
    // One measurement is too few for a data file, none is an empty memory, and a memory reader is
    // refused although it holds 50.
    const struct {
        int records;
        bool reader;
        Memory memory;
        FlowOutcome outcome;
    } cases[] = {
        {1, false, Memory::Internal, FlowOutcome::NotEnoughMeasurements},
        {0, false, Memory::Internal, FlowOutcome::MemoryEmpty},
        {50, true, Memory::Internal, FlowOutcome::MemoryReader},
    };
    for (const auto& c : cases) {
        Flow f;
        f.probe.GenerateCampaign(1, c.records, 15, DateTime{2026, 1, 1, 0, 0, 0});
        f.probe.memoryReader = c.reader;
        const auto r = f.Run(c.memory);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.kvo"));
        // The flow gave up before the stage where the user may cancel.
        EXPECT_FALSE(f.sink.cancelEnabled);
        EXPECT_FALSE(f.device.IsOpen());
    }
    EXPECT_EQ(OutcomeMessage(FlowOutcome::NotEnoughMeasurements), "Not enough measurements !");
    EXPECT_EQ(OutcomeMessage(FlowOutcome::ConnectionFailed), "Connexion Failed !");
}

TEST(ReadAllData, CancelKeepsEveryFile) {
    Flow f;
    f.probe.GenerateCampaign(2, 3000, 15, DateTime{2026, 1, 1, 0, 0, 0});
    // Must stay low enough for the transfer to be still running at the eleventh poll, where the
    // cancel comes. A faster device could finish first and the read would load.
    f.device.buffersPerPoll = 8;
    // A dump left by an earlier read. A cancelled read must neither overwrite it nor convert it.
    WriteFile(f.dir / "meas.tmp", "previous dump");
    WriteFile(f.dir / "meas.kvo", "previous file");
    int polls = 0;
    // The first ten polls answer false, the eleventh cancels.
    const auto r = f.Run(Memory::Internal, [&] { return ++polls > 10; });
    EXPECT_EQ(r.outcome, FlowOutcome::Cancelled);
    EXPECT_EQ(ReadFile(f.dir / "meas.tmp"), "previous dump");
    EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous file");
    EXPECT_FALSE(std::filesystem::exists(f.dir / "meas1.kvo"));
    // A USB read is not resumed: the stale dump is not taken for what arrived.
    EXPECT_EQ(r.keptForResume, 0);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.part"));
    // The external memory's flow does not convert a stale dump after a cancel either.
    f.probe.Memory(1) = f.probe.Memory(0);
    // The lambda counts in this shared variable. Left above 10, it would cancel at the very first
    // poll.
    polls = 0;
    EXPECT_EQ(f.Run(Memory::External, [&] { return ++polls > 10; }).outcome,
              FlowOutcome::Cancelled);
    EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous file");
}

TEST(ReadAllData, EveryFaultEndsInBoundedTimeWithoutTouchingTheFiles) {
    const UsbFault faults[] = {UsbFault::NoDevice,        UsbFault::OpenFailure,
                               UsbFault::WrongMakerWord,  UsbFault::WrongIdentification,
                               UsbFault::FailingRequests, UsbFault::SilenceMidStream,
                               UsbFault::ShortStream,     UsbFault::DisconnectMidStream};
    // A new Flow for each fault, so that neither files nor device state carry over.
    for (UsbFault fault : faults) {
        Flow f;
        f.probe.GenerateCampaign(2, 400, 15, DateTime{2026, 1, 1, 0, 0, 0});
        f.device.faults = {fault};
        WriteFile(f.dir / "meas.tmp", "previous dump");
        WriteFile(f.dir / "meas.kvo", "previous file");
        // Time on the simulated clock: the limit of 10,000 ms below bounds the flow's waiting
        // without making the test wait for real.
        const std::int64_t start = f.clock.NowMs();
        try {
            const auto r = f.Run();
            // A fault may end in two ways: as this outcome when no connection is made, or as an
            // error with one of the two messages below when the stream stops later.
            EXPECT_EQ(r.outcome, FlowOutcome::ConnectionFailed) << static_cast<int>(fault);
        } catch (const Error& e) {
            // A stream that stops is a read error that the general error report shows: the
            // header's or the memory's.
            const std::string what = e.what();
            EXPECT_TRUE(what.starts_with("The probe stopped sending after") ||
                        what.starts_with("The probe sent an incomplete parameter block"))
                << what;
        }
        EXPECT_LT(f.clock.NowMs() - start, 10000) << static_cast<int>(fault);
        // Both older files must be intact after each fault, and no part is kept for a resume. The
        // number printed identifies the fault that failed.
        EXPECT_EQ(ReadFile(f.dir / "meas.tmp"), "previous dump") << static_cast<int>(fault);
        EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous file") << static_cast<int>(fault);
        EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.part")) << static_cast<int>(fault);
        EXPECT_FALSE(f.device.IsOpen()) << static_cast<int>(fault);
    }
    // A slow probe still gets there.
    Flow f;
    // Just the outcome is checked here, without a time limit. Forty records keep the slow transfer
    // short.
    f.probe.GenerateCampaign(1, 40, 15, DateTime{2026, 1, 1, 0, 0, 0});
    f.device.faults = {UsbFault::Slow};
    EXPECT_EQ(f.Run().outcome, FlowOutcome::Loaded);
}

TEST(ReadAllData, NextMaintenanceText) {
    // The flag chooses the language: true gives English month names, false French ones.
    EXPECT_EQ(NextMaintenanceText("03/2027", true), "March 2027");
    // The accented letter is the single byte 0xFB, as in Latin-1, not a UTF-8 pair. The escape
    // ends at the "t", which is no hexadecimal digit.
    EXPECT_EQ(NextMaintenanceText("08/2027", false), "Ao\xFBt 2027");
    EXPECT_EQ(NextMaintenanceText("04/2026", false), "Avril 2026");
    // Month 13, a month of one digit and an empty text each give an empty result rather than an
    // error.
    EXPECT_EQ(NextMaintenanceText("13/2027", true), "");
    EXPECT_EQ(NextMaintenanceText("3/2027", true), "");
    EXPECT_EQ(NextMaintenanceText("", true), "");
}

}  // namespace
}  // namespace kvo
