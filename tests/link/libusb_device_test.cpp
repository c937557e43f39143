// The libusb backend against the simulated probe behind a mocked usbdevfs device. Runs under
// umockdev-wrapper, which redirects /dev and /sys to the test bed.

#include "link/backends/libusb_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "flows/read_all_data.h"
#include "link/qpx204/usb_probe_link.h"
#include "sim/qpx204.h"
#include "tests/link/umockdev_probe.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

class LibusbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* preload = std::getenv("LD_PRELOAD");
        if (preload == nullptr || std::string(preload).find("umockdev") == std::string::npos) {
            GTEST_SKIP() << "needs umockdev-wrapper";
        }
    }
};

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
        int count = -1;
        EXPECT_EQ(other.EnumerateDevices(count), kUsbOk);
        EXPECT_EQ(count, 0);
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
