// The serial link over a real pseudo-terminal with the real Qt serial port code; the
// simulated probe plays its side on the master.

#include "link/qpx204/serial_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/errors.h"
#include "flows/interval_read.h"
#include "flows/probe_setup.h"
#include "flows/read_all_data.h"
#include "link/backends/qt_serial_port.h"
#include "link/comm_settings.h"
#include "link/qpx204/serial_interval.h"
#include "link/qpx204/usb_commands.h"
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
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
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

TEST(SerialLink, CountLinesAndHeaderValueBounds) {
    Rig r;
    r.server.Stop();
    r.server.FrontEnd().countLine = "123";
    r.server.Probe().Parameters().SetField(0, master_field::kComments, std::string(243, 'c'));
    r.server.Start();
    ASSERT_TRUE(r.link.RS_ProbeConnect());
    ProbeParameters params;
    params.externalCount = 77;
    ParameterBlock block;
    ASSERT_TRUE(r.link.RS_ProbeReadParameters(0, params, block));
    EXPECT_EQ(params.internalCount, 123);
    EXPECT_EQ(block.Field(0, 63), std::string(243, 'c'));
    r.link.RS_ProbeDisconnect();

    r.server.Stop();
    r.server.FrontEnd().countLine = "";  // a line of CR LF only: the counts stay
    r.server.Probe().Parameters().SetField(0, master_field::kComments, std::string(244, 'c'));
    r.server.Start();
    ASSERT_TRUE(r.link.RS_ProbeConnect());
    params.internalCount = 5;
    EXPECT_FALSE(r.link.RS_ProbeReadParameters(0, params, block));
    EXPECT_EQ(params.internalCount, 5);
    EXPECT_EQ(block.Field(0, 63), std::string(243, 'c'));  // nothing half-read reaches the block
    EXPECT_EQ(params.externalCount, 123);                  // from the first read
}

struct SerialFlow : Rig {
    SerialProbeLink probeLink{link};
    ParameterBlock block;
    MeasurementStore store;
    ReadingSink sink;
    ReadAllDataResult Run(CancelCheck abort = {}) {
        WorkingCopy workingCopy(dir.Path());
        return ReadAllData(probeLink, workingCopy, ReadAllDataRequest{}, block, store, sink, abort);
    }
};

TEST(SerialLink, ReadAllDataOverTheSerialLink) {
    SerialFlow f;
    f.server.Stop();
    f.server.Probe().GenerateCampaign(2, 300, 15, DateTime{2026, 1, 1, 0, 0, 0});
    f.server.Start();
    WriteFile(f.dir / "meas.kvo", "previous");
    const auto r = f.Run();
    ASSERT_EQ(r.outcome, FlowOutcome::Loaded);
    EXPECT_EQ(f.store.Count(), 300u);
    EXPECT_EQ(ReadFile(f.dir / "meas1.kvo"), "previous");
    const auto& memory = f.server.Probe().Memory(0);
    EXPECT_EQ(ReadFile(f.dir / "meas.tmp"), std::string(memory.begin(), memory.end()));
}

// Initialize over the serial link: the whole road starts the acquisition; a field the probe
// did not take stops it before the memory is erased.
TEST(SerialLink, InitializationOverTheSerialLink) {
    for (const bool altered : {false, true}) {
        Rig r;
        r.server.Stop();
        sim::Qpx204& probe = r.server.Probe();
        probe.GenerateCampaign(1, 50, 15, DateTime{2026, 1, 1, 0, 0, 0});
        probe.eraseHeaderMs = probe.eraseMemoryMs = 50;
        if (altered) probe.alterOnRead = std::pair{0, 4};
        r.server.Start();
        SerialProbeLink link(r.link);
        ParameterBlock block = probe.Parameters();
        block.SetField(0, 4, "30");
        ProbeParameters info;
        const InitializationResult result = InitializeProbe(link, block, info, {});
        if (!altered) {
            EXPECT_EQ(result.outcome, FlowOutcome::Initialized);
            EXPECT_EQ(probe.Count(0), 0);
            EXPECT_TRUE(probe.Acquiring());
        } else {
            EXPECT_EQ(result.outcome, FlowOutcome::InitializationFailed);
            EXPECT_EQ(result.DifferenceText(), "PERIOD: sent \"30\", read back \"30?\"");
            EXPECT_EQ(probe.Count(0), 50);
            EXPECT_FALSE(probe.Acquiring());
        }
        EXPECT_EQ(probe.Parameters().Field(0, 4), "30");
        EXPECT_FALSE(r.port.IsOpen());
    }
}

TEST(SerialLink, FaultsEndWithinTheirBoundsAndLeaveTheDataFile) {
    const struct {
        SerialFault fault;
        bool connects;
    } cases[] = {
        {SerialFault::Silent, false},
        {SerialFault::WrongId, false},
        {SerialFault::DropBytes, true},
        {SerialFault::StopMidMemory, true},
    };
    for (const auto& c : cases) {
        SerialFlow f;
        f.server.Stop();
        f.server.Probe().GenerateCampaign(1, 600, 15, DateTime{2026, 1, 1, 0, 0, 0});
        f.server.FrontEnd().faults = {c.fault};
        f.server.Start();
        WriteFile(f.dir / "meas.kvo", "previous");
        const auto t0 = std::chrono::steady_clock::now();
        try {
            const auto r = f.Run();
            EXPECT_FALSE(c.connects) << static_cast<int>(c.fault);
            EXPECT_EQ(r.outcome, FlowOutcome::ConnectionFailed);
        } catch (const IoError& e) {
            EXPECT_TRUE(c.connects) << e.what();
            EXPECT_NE(std::string(e.what()).find("stopped sending"), std::string::npos) << e.what();
        }
        const auto s =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0)
                .count();
        EXPECT_LT(s, 20) << static_cast<int>(c.fault);
        EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous") << static_cast<int>(c.fault);
        EXPECT_FALSE(f.port.IsOpen());
    }
}

TEST(SerialLink, CancelSendsEscapeAndKeepsWhatArrived) {
    SerialFlow f;
    f.server.Stop();
    f.server.Probe().GenerateCampaign(1, 3000, 15, DateTime{2026, 1, 1, 0, 0, 0});
    f.server.SetPacing(19200);
    f.server.Start();
    WriteFile(f.dir / "meas.kvo", "previous");
    int calls = 0;
    const auto r = f.Run([&] { return ++calls > 20; });
    EXPECT_EQ(r.outcome, FlowOutcome::Cancelled);
    EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous");
    EXPECT_EQ(ReadFile(f.dir / "meas.tmp").size(), 20u * 32u);
    EXPECT_NE(f.port.written.find('\x1b'), std::string::npos);
}

TEST(IntervalRead, ExpectedCountEndMarkAndTwoRecords) {
    EXPECT_EQ(ExpectedIntervalCount(DateTime{2024, 3, 1}, DateTime{2024, 3, 2}, 15), 192);
    EXPECT_EQ(ExpectedIntervalCount(DateTime{2024, 3, 2}, DateTime{2024, 3, 1}, 15), 0);
    EXPECT_EQ(ExpectedIntervalCount(DateTime{2024, 3, 1}, DateTime{2024, 3, 1}, 0), 0);

    struct Sink : ReadingSink {
        std::string total;
        std::string waiting;
        void SetTotal(std::string_view t) override { total = t; }
        void ShowWaiting(bool w) override { waiting += w ? "on " : "off "; }
    };
    for (int records : {0, 2}) {
        Rig r;
        r.server.Stop();
        r.server.Probe().GenerateCampaign(1, 200, 15, DateTime{2024, 3, 1, 0, 0, 0});
        r.server.Start();
        ParameterBlock block = r.server.Probe().Parameters();
        MeasurementStore store;
        Sink sink;
        SerialProbeLink probeLink(r.link);
        WriteFile(r.dir / "meas.kvo", "previous");
        IntervalRequest req;
        WorkingCopy workingCopy(r.dir.Path());
        // No record on 05/03; with two records in all, both on 01/03.
        req.start = records == 0 ? "05/03/2024" : "01/03/2024";
        req.end = req.start;
        if (records == 2) {
            r.server.Stop();
            r.server.Probe().GenerateCampaign(1, 2, 15, DateTime{2024, 3, 1, 0, 0, 0});
            r.server.Start();
        }
        int got = -5;
        const auto outcome =
            ReadInterval(probeLink, &r.link, workingCopy, req, block, store, sink, {}, &got);
        EXPECT_EQ(got, records);
        EXPECT_EQ(sink.total, "<96");
        EXPECT_EQ(sink.waiting, "on off ");  // the second picture, until the first byte
        if (records == 0) {
            EXPECT_EQ(outcome, FlowOutcome::IntervalEmpty);
            EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), "");
            EXPECT_EQ(ReadFile(r.dir / "meas.kvo"), "previous");
        } else {
            EXPECT_EQ(outcome, FlowOutcome::Loaded);
            EXPECT_EQ(ReadFile(r.dir / "meas.tmp").size(), 64u);
            EXPECT_EQ(store.Count(), 2u);
            EXPECT_EQ(ReadFile(r.dir / "meas1.kvo"), "previous");
        }
    }
}

TEST(IntervalRead, NoEndMarkAndBadDatesEndWithErrors) {
    Rig r;
    r.server.Stop();
    r.server.Probe().GenerateCampaign(1, 10, 15, DateTime{2024, 3, 1, 0, 0, 0});
    r.server.FrontEnd().faults = {SerialFault::NoEndMark};
    r.server.Start();
    ASSERT_TRUE(r.link.RS_ProbeConnect());
    ReadingSink sink;
    const ParameterBlock block = r.server.Probe().Parameters();
    WriteFile(r.dir / "meas.tmp", "previous dump");
    EXPECT_THROW(RS_ProbeReadInterval(r.link, 0, "01/03/2024", "01/03/2024", block,
                                      r.dir / "meas.tmp", sink, {}),
                 IoError);
    EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), "previous dump");
    r.port.written.clear();
    EXPECT_THROW(RS_ProbeReadInterval(r.link, 0, "31/02/2024", "01/03/2024", block,
                                      r.dir / "meas.tmp", sink, {}),
                 ConversionError);
    EXPECT_EQ(r.port.written, "");  // nothing sent
}

TEST(CommSettings, DefaultsStorageAndTheSelectionRule) {
    TempDir dir;
    const auto ini = dir / "kvo.ini";
    CommSettings s = CommSettings::Load(ini);
    EXPECT_EQ(s.mode, CommMode::Serial);
    EXPECT_EQ(s.serialPort, "COM1");
    s.serialBaud = "9600";
    s.mode = CommMode::Usb;
    s.serialPort = "/dev/ttyUSB0";
    s.Save(ini);
    const CommSettings back = CommSettings::Load(ini);
    EXPECT_EQ(back.mode, CommMode::Usb);
    EXPECT_EQ(back.serialBaud, "9600");
    EXPECT_EQ(back.serialPort, "/dev/ttyUSB0");
    EXPECT_EQ(CommStatusText(CommMode::Serial), " *** Communication : RS232 *** ");
    EXPECT_EQ(LinkForCommands(CommMode::Modem), LinkKind::Usb);
    EXPECT_EQ(LinkForHeaderReads(CommMode::Modem), LinkKind::None);
    EXPECT_EQ(LinkForHeaderReads(CommMode::Usb), LinkKind::Usb);
    EXPECT_TRUE(IntervalReadEnabled(CommMode::Modem));
    EXPECT_FALSE(IntervalReadEnabled(CommMode::Usb));
    WriteFile(ini, "[Communications]\r\nMode=x\r\n");
    EXPECT_THROW(CommSettings::Load(ini), ConversionError);
}

}  // namespace
}  // namespace kvo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
