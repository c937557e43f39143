// The serial link over a real pseudo-terminal with the real Qt serial port code; the
// simulated probe plays its side on the master.

#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/errors.h"
#include "link/backends/qt_serial_port.h"
#include "link/usb_probe_commands.h"
#include "shell/read_all_data.h"
#include "sim/pty_server.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using sim::SerialFault;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Records every byte the host writes, to check exchanges.
class RecordingPort : public QtSerialPort {
public:
    std::string written;
    bool Write(std::string_view bytes) override {
        written += bytes;
        return QtSerialPort::Write(bytes);
    }
};

struct Rig {
    TempDir dir;
    sim::PtyServer server;
    RecordingPort port;
    SteadyLinkClock clock;
    SerialLink link{port, clock, dir.Path()};
    Rig() {
        link.SetPortName(server.SlavePath());
        server.Start();
    }
    ~Rig() { server.Stop(); }
};

TEST(SerialLink, ConnectSequenceAndIdentification) {
    Rig r;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(r.link.RS_ProbeConnect());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.port.written, " SLID");
    EXPECT_GE(ms, 650);  // 250 + 250 + 100 + 50
    EXPECT_LT(ms, 3000);
    EXPECT_TRUE(r.link.RS_ProbeDisconnect());
    EXPECT_FALSE(r.port.IsOpen());
}

TEST(SerialLink, ConnectFailures) {
    {
        Rig r;
        r.server.Stop();
        r.server.FrontEnd().faults = {SerialFault::WrongId};
        r.server.Start();
        EXPECT_FALSE(r.link.RS_ProbeConnect());
    }
    {
        TempDir dir;
        QtSerialPort port;
        SteadyLinkClock clock;
        SerialLink link(port, clock, dir.Path());
        link.SetPortName("/dev/no-such-port");
        EXPECT_FALSE(link.RS_ProbeConnect());
        EXPECT_FALSE(port.ErrorText().empty());
    }
}

TEST(SerialLink, ClockAndHeaderWritesSendTheirArguments) {
    Rig r;
    ASSERT_TRUE(r.link.RS_ProbeConnect());
    r.port.written.clear();
    r.link.RS_ProbeWriteClock(DateTime{2024, 3, 5, 9, 7, 0});
    EXPECT_EQ(r.port.written, "SD050324ST0907");
    ParameterBlock b = r.server.Probe().Parameters();
    b.SetField(0, master_field::kNSlaves, "2");
    b.SetField(2, 13, "0.25");
    r.port.written.clear();
    r.link.RS_ProbeWriteHeader(b);
    EXPECT_NE(r.port.written.find("SH0007LAST_MAINT;"), std::string::npos);
    EXPECT_NE(r.port.written.find("SH0213PRESS_B1_SENSOR2;0.25;"), std::string::npos);
    ProbeParameters params;
    ParameterBlock back;
    ASSERT_TRUE(r.link.RS_ProbeReadParameters(0, params, back));
    EXPECT_EQ(back.Field(2, 13), "0.25");
    EXPECT_EQ(params.version, "1.5");
}

TEST(SerialLink, MemoryReadOfThreeRecordsKeepsEveryByte) {
    Rig r;
    r.server.Stop();
    sim::Qpx204& probe = r.server.Probe();
    probe.GenerateCampaign(2, 3, 15, DateTime{2026, 1, 1, 0, 0, 0});
    probe.Memory(0)[20] = 0x80;
    probe.Memory(0)[21] = 0x9F;
    r.server.Start();
    ASSERT_TRUE(r.link.RS_ProbeConnect());
    struct Sink : ReadingSink {
        std::vector<std::string> reads;
        void SetRead(std::string_view t) override { reads.emplace_back(t); }
    } sink;
    ASSERT_TRUE(r.link.RS_ProbeReadMemory(0, 3, 2, r.dir / "meas.tmp", sink, {}));
    const std::string dump = ReadFile(r.dir / "meas.tmp");
    EXPECT_EQ(dump.size(), 144u);
    EXPECT_EQ(dump, std::string(probe.Memory(0).begin(), probe.Memory(0).end()));
    EXPECT_EQ(sink.reads, (std::vector<std::string>{"0", "0", "1", "2"}));
}

}  // namespace
}  // namespace kvo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
