// Setting a probe up on the simulated probe over USB: Read Probe, Write Probe, Initialize with
// its verification, and the clock window's two roads.

#include "flows/probe_setup.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "link/qpx204/usb_probe_link.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

// Members are built in declaration order and each layer takes an earlier one: clock, probe,
// device, link, probeLink. Moving one above what it is built from would hand over an object not
// yet constructed. The observer captures `this`, so a copied Rig would report into the original.
struct Rig {
    test::TempDir dir;
    FakeLinkClock clock;
    sim::Qpx204 probe{clock};
    sim::SimUsbDevice device{probe};
    UsbLink link{device, clock, dir.Path()};
    UsbProbeLink probeLink{link};
    ParameterBlock block;
    ProbeParameters info;
    std::vector<std::string> statuses;
    // -1 means no progress was reported, which keeps it apart from the final 0 that a flow sends
    // to reset the bar.
    int lastProgress = -1, maxProgress = 0;
    SetupObserver observer{[this](std::string_view s) { statuses.emplace_back(s); },
                           [this](int p) {
                               lastProgress = p;
                               maxProgress = std::max(maxProgress, p);
                           }};
    // Two sensors and 500 measurements, the count that the tests below compare with to see whether
    // data was erased.
    Rig() { probe.GenerateCampaign(2, 500, 15, DateTime{2026, 11, 16, 12, 0, 0}); }
    // The probe's block with a new period and comment, as a user edits it.
    ParameterBlock Edited() {
        // A copy: the probe keeps its own block until a flow writes this one.
        ParameterBlock b = probe.Parameters();
        b.SetField(0, master_field::kPeriod, "10");
        // The tab checks that a control character inside a text field survives the trip to the
        // probe.
        b.SetField(0, master_field::kComments, "cellar\tnorth wall");
        return b;
    }
};

TEST(ProbeSetup, ReadProbeFillsTheBlockAndTheCounters) {
    Rig r;
    ASSERT_EQ(ReadProbeParameters(r.probeLink, r.info, r.block, r.observer), FlowOutcome::Done);
    // Unit 0 is the master, units 1 and 2 are the campaign's two sensors.
    for (int u = 0; u <= 2; ++u)
        EXPECT_EQ(r.block.UnitFields(u), r.probe.Parameters().UnitFields(u));
    EXPECT_EQ(r.info.internalCount, 500);
    EXPECT_FALSE(r.info.version.empty());
    EXPECT_EQ(r.statuses.front(), "Reading Parameters...");
    EXPECT_EQ(r.statuses.back(), "");  // cleared at the end
    // Progress must reach 100 and then fall back to 0, hence the separate maximum and last value.
    EXPECT_EQ(r.maxProgress, 100);
    EXPECT_EQ(r.lastProgress, 0);
    EXPECT_FALSE(r.device.IsOpen());
}

TEST(ProbeSetup, WriteProbeReplacesTheHeader) {
    Rig r;
    const ParameterBlock edited = r.Edited();
    ASSERT_EQ(WriteProbeParameters(r.probeLink, edited, r.observer), FlowOutcome::Done);
    EXPECT_EQ(r.probe.Parameters().Field(0, master_field::kPeriod), "10");
    EXPECT_EQ(r.probe.Parameters().Field(0, master_field::kComments), "cellar\tnorth wall");
    EXPECT_EQ(r.probe.Count(0), 500);  // a write never touches the data
    // The old header is deleted before the new one is sent, so a failure between the two would
    // leave the probe without one.
    EXPECT_EQ(r.statuses[0], "Deleting Parameters...");
    EXPECT_EQ(r.statuses[1], "Sending Parameters...");
    EXPECT_EQ(r.maxProgress, 100);

    // A number of sensors that is not one is refused before the probe's header is deleted.
    ParameterBlock bad = edited;
    bad.SetField(0, master_field::kNSlaves, "two");
    // The conversion fails on "two" before anything is deleted, so the period written above can
    // still be read from the probe.
    EXPECT_THROW(WriteProbeParameters(r.probeLink, bad, r.observer), ConversionError);
    EXPECT_EQ(r.probe.Parameters().Field(0, master_field::kPeriod), "10");
}

TEST(ProbeSetup, InitializationVerifiesBeforeItErases) {
    {
        Rig r;
        // The block goes both ways: it holds what is to be sent, and afterwards what was read
        // back.
        r.block = r.Edited();
        const InitializationResult result =
            InitializeProbe(r.probeLink, r.block, r.info, r.observer);
        EXPECT_EQ(result.outcome, FlowOutcome::Initialized);
        EXPECT_EQ(r.probe.Count(0), 0);
        EXPECT_TRUE(r.probe.Acquiring());
        EXPECT_EQ(r.probe.Parameters().Field(0, master_field::kPeriod), "10");
        // The whole list is compared, which pins the order: the check comes before the data memory
        // is deleted, and acquisition starts last. The empty text clears the status line.
        EXPECT_EQ(r.statuses,
                  (std::vector<std::string>{
                      "Deleting Parameters...", "Sending Parameters...", "Checking Parameters...",
                      "Deleting Data Memory... This operation can take up to 3 minutes. Please "
                      "wait...",
                      "Starting Acquisition ...", ""}));
        EXPECT_FALSE(r.device.IsOpen());
    }
    {
        // The probe keeps another value than the one sent: nothing erased, acquisition stopped,
        // and the block shows what the probe holds.
        Rig r;
        r.block = r.Edited();
        // Makes the simulated probe return this field of sensor 2 with a "?" added, so that the
        // comparison after the write fails.
        r.probe.alterOnRead = std::pair{2, sensor_field::kRnC};
        // Saved before the call, because the flow replaces the block's value with the one read
        // back.
        const std::string sent = r.block.Field(2, sensor_field::kRnC);
        const InitializationResult result =
            InitializeProbe(r.probeLink, r.block, r.info, r.observer);
        EXPECT_EQ(result.outcome, FlowOutcome::InitializationFailed);
        EXPECT_EQ(result.DifferenceText(),
                  "RN_C_SENSOR2: sent \"" + sent + "\", read back \"" + sent + "?\"");
        EXPECT_EQ(r.block.Field(2, sensor_field::kRnC), sent + "?");
        // All 500 measurements are still there: a failed check stops the flow ahead of the
        // deletion.
        EXPECT_EQ(r.probe.Count(0), 500);
        EXPECT_FALSE(r.probe.Acquiring());
        EXPECT_FALSE(r.device.IsOpen());
    }
}

TEST(ProbeSetup, InitializationWithoutAProbe) {
    Rig r;
    r.block = r.Edited();
    // A missing device comes back as an outcome, not as an exception.
    r.device.faults.insert(sim::UsbFault::NoDevice);
    EXPECT_EQ(InitializeProbe(r.probeLink, r.block, r.info, r.observer).outcome,
              FlowOutcome::ConnectionFailed);
    EXPECT_EQ(r.probe.Count(0), 500);
}

TEST(ProbeSetup, ClockModifyAndKeep) {
    const DateTime now{2026, 12, 14, 9, 5, 0};
    for (const bool modify : {true, false}) {
        Rig r;
        const DateTime before = r.probe.Clock();
        ClockRequest request;
        request.now = now;
        // Left unset on the second pass, which is the request to keep the probe's clock.
        if (modify) request.newClock = DateTime{2027, 1, 2, 3, 4, 0};
        const ClockResult result =
            SetClockAndReadParameters(r.probeLink, request, r.info, r.block, r.observer);
        EXPECT_EQ(result.outcome, FlowOutcome::Done);
        EXPECT_TRUE(result.headerRead);
        const DateTime clock = r.probe.Clock();
        if (modify) {
            // Day first, without seconds: 2 January 2027 at 03:04 gives "02/01/2027 03:04".
            // Seconds that pass during the flow do not show.
            EXPECT_EQ(FormatDateTime(clock, DateTimeFormat::DateTimeMinutes), "02/01/2027 03:04");
        } else {
            // Just the date is compared, so a clock that moves on a little during the flow still
            // passes.
            EXPECT_EQ(FormatDateTime(clock, DateTimeFormat::Date),
                      FormatDateTime(before, DateTimeFormat::Date));
        }
        // The launch date and time are the computer's, whichever button.
        EXPECT_EQ(r.block.Field(0, master_field::kLaunchDate), "14/12/26");
        EXPECT_EQ(r.block.Field(0, master_field::kLaunchTime), "09:05");
        // The probe number is not part of the request: it has to come from the header that was
        // read.
        EXPECT_EQ(r.block.Field(0, master_field::kProbeNumber),
                  r.probe.Parameters().Field(0, master_field::kProbeNumber));
        EXPECT_EQ(r.info.internalCount, 500);
    }
}

}  // namespace
}  // namespace kvo
