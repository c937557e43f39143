// The libusb backend against the simulated probe behind a mocked usbdevfs device. Runs under
// umockdev-wrapper, which redirects /dev and /sys to the test bed.

#include "link/backends/libusb_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "flows/read_all_data.h"
#include "flows/tern3_calibration.h"
#include "flows/tern3_flows.h"
#include "link/qpx204/usb_probe_link.h"
#include "probes/tern3_links.h"
#include "sim/qpx204.h"
#include "sim/tern3.h"
#include "tests/link/umockdev_probe.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

class LibusbTest : public ::testing::Test {
  protected:
    // Skipping here also skips the test body, so an ordinary run without the wrapper reports
    // skipped tests instead of failures. The null check must come first, because a std::string
    // cannot be built from a null pointer.
    void SetUp() override {
        const char* preload = std::getenv("LD_PRELOAD");
        if (preload == nullptr || std::string(preload).find("umockdev") == std::string::npos) {
            GTEST_SKIP() << "needs umockdev-wrapper";
        }
    }
};

// Runs the complete read flow and then compares both ends: the store and meas.tmp on the host
// side, the simulator's memory and the recorded vendor requests on the device side.
TEST_F(LibusbTest, ReadAllDataThroughTheRealLibusbCode) {
    test::TempDir dir;
    SteadyLinkClock clock;
    sim::Qpx204 probe(clock);
    probe.GenerateCampaign(3, 700, 15, DateTime{2026, 5, 1, 0, 0, 0});
    test::MockedUsbProbe mocked(probe, "QPX204 Radon Probe Brisel");
    LibusbDevice device;  // no filter: found by its product string
    UsbLink link(device, clock, dir.Path());
    UsbProbeLink probeLink(link);
    ParameterBlock block;
    MeasurementStore store;
    ReadingSink sink;
    WorkingCopy workingCopy(dir.Path());
    const ReadAllDataResult r =
        ReadAllData(probeLink, workingCopy, ReadAllDataRequest{}, block, store, sink, {});
    // The checks below read results that exist only after a complete load, so any other outcome
    // ends the test here.
    ASSERT_EQ(r.outcome, FlowOutcome::Loaded);
    EXPECT_EQ(r.parameters.version, "1.5");
    EXPECT_EQ(store.Count(), 700u);
    const auto& memory = probe.Memory(0);
    EXPECT_EQ(test::ReadFile(dir / "meas.tmp"), std::string(memory.begin(), memory.end()));
    EXPECT_GE(mocked.MaxInFlight(), 8);  // eight transfers waiting on the pipe
    const auto requests = mocked.VendorRequests();
    EXPECT_EQ(requests.front(), 0x1E);  // identification first
    EXPECT_EQ(requests.back(), 0x1F);   // disconnect last
}

// The TERN3's Lecture, Ecrire, Initialiser and a short HT sweep through the same real libusb
// code path.
TEST_F(LibusbTest, Tern3ThroughTheRealLibusbCode) {
    test::TempDir dir;
    SteadyLinkClock clock;
    sim::Tern3 probe(clock);
    probe.GenerateCampaign(500, 900, 1, DateTime{2026, 5, 1, 0, 0, 0});
    // The simulated erase times are cut to 50 ms because InitializeTern3 below has to wait for
    // them.
    probe.eraseHeaderMs = probe.eraseMemoryMs = 50;
    test::MockedUsbProbe mocked(probe, "TERN3 Radon Probe Brisel");
    // The links object takes ownership of the device, and `t` refers to a probe inside it, so
    // `links` must outlive every use of `t`.
    Tern3Links links(std::make_unique<LibusbDevice>(), clock, dir.Path(), {});
    tern3::UsbProbe& t = links.Probe();

    ReadingSink sink;
    Tern3ReadOptions options;
    options.workingDirectory = dir.Path();
    const Tern3ReadResult r = ReadTern3(t, options, sink);
    ASSERT_EQ(r.outcome, FlowOutcome::Loaded);
    EXPECT_EQ(r.count, 500);
    EXPECT_EQ(t.Values().header[1], "T3-042");
    EXPECT_EQ(t.Values().period, 900u);
    EXPECT_EQ(test::ReadFile(dir / "meas.tmp"),
              std::string(probe.Memory().begin(), probe.Memory().end()));
    EXPECT_EQ(r.conversion.records, 500u);
    // Checked before the write and the initialization add their own requests; at this point the
    // first and last entries belong to the read alone.
    EXPECT_EQ(mocked.VendorRequests().front(), 0x11);  // the TERN3's identification
    EXPECT_EQ(mocked.VendorRequests().back(), 0x12);   // and its disconnect

    // The edits touch only the host's copy of the values. WriteTern3Parameters sends them, which
    // is why the next checks ask the simulator and not `t`.
    t.Values().header[31] = "Cave nord";
    t.Values().period = 1800;
    ASSERT_EQ(WriteTern3Parameters(t), FlowOutcome::Done);
    EXPECT_EQ(probe.Header()[31], "Cave nord");
    EXPECT_EQ(probe.Period(), 1800u);
    const Tern3InitResult init = InitializeTern3(t);
    ASSERT_EQ(init.outcome, FlowOutcome::Initialized) << init.DifferenceText();
    EXPECT_EQ(probe.Count(), 0);

    // Both ends of the range are measured: from 1000 V to 1200 V in steps of 200 V gives two
    // points, 1000 and 1200. No settling and one second of counting keep the real waiting short.
    CalibrationSweep sweep(t, clock);
    CalibrationSettings s;
    s.fromV = 1000;
    s.toV = 1200;
    s.stepV = 200;
    s.settlingSeconds = 0;
    s.countingSeconds = 1;
    ASSERT_EQ(sweep.Start(s), CalibrationSweep::StartResult::Started);
    sweep.RunToEnd();
    ASSERT_EQ(sweep.GetState(), CalibrationSweep::State::Finished);
    ASSERT_EQ(sweep.Points().size(), 2u);
    EXPECT_EQ(sweep.Points()[1].volts, 1200);
    EXPECT_GT(sweep.Points()[0].counts, 0u);  // about 20 a second on the plateau
    EXPECT_EQ(probe.Leds(), 2);
}

// Each block has its own mocked device, which is gone before the next block creates another with a
// different product string; the simulated probe behind them is shared.
TEST_F(LibusbTest, SelectionByIdsAndTheMakerWordCheck) {
    test::TempDir dir;
    SteadyLinkClock clock;
    sim::Qpx204 probe(clock);
    {
        test::MockedUsbProbe mocked(probe, "QPX204 Radon Probe BRISEL");
        LibusbDevice device;
        UsbLink link(device, clock, dir.Path());
        int count = 0;
        EXPECT_EQ(device.EnumerateDevices(count), kUsbOk);
        EXPECT_EQ(count, 1);                    // a candidate...
        EXPECT_FALSE(link.USB_ProbeConnect());  // ...refused: the word is not exact
        link.USB_Free();
    }
    {
        test::MockedUsbProbe mocked(probe, "QPX204 Radon Probe Brisel");
        LibusbDevice other(UsbDeviceFilter{0x1234, std::nullopt});
        // Starts at -1 so that the 0 expected below can only come from the enumeration: finding no
        // matching device still returns kUsbOk and sets the count.
        int count = -1;
        EXPECT_EQ(other.EnumerateDevices(count), kUsbOk);
        EXPECT_EQ(count, 0);
        // With both ids given, the same device that the 0x1234 filter passed over is found,
        // connects and answers a command.
        LibusbDevice ours(
            UsbDeviceFilter{test::MockedUsbProbe::kVendorId, test::MockedUsbProbe::kProductId});
        UsbLink link(ours, clock, dir.Path());
        EXPECT_TRUE(link.USB_ProbeConnect());
        UsbProbe commands(link);
        EXPECT_EQ(commands.USB_ProbeReadNumMeas(0), probe.Count(0));
        EXPECT_TRUE(link.USB_ProbeDisconnect());
    }
}

}  // namespace
}  // namespace kvo
