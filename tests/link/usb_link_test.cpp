// The USB link and the probe commands against the simulated probe, on a fake clock.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/errors.h"
#include "link/probe_constants.h"
#include "link/qpx204/usb_commands.h"
#include "sim/qpx204.h"
#include "sim/sim_usb_device.h"
#include "tests/support/stalling_clock.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using sim::UsbFault;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Runs the USB link and the probe commands against a simulated probe: the probe sits behind a
// simulated USB device, a UsbLink talks to that device, and a UsbProbe sends its commands through
// the link. A typical test connects, plants a fault in the device, runs one command, then checks
// the result, the files in the temporary folder and the time passed. Probe, link and test share
// one clock, so time limits are measured on it. The helpers that build or parse packets, records,
// reports and window texts are tested without a device.
std::vector<std::string> EnglishOf(const std::vector<Message>& messages) {
    std::vector<std::string> texts;
    for (const Message& m : messages) texts.push_back(m.English());
    return texts;
}

// Member order matters: members are built from top to bottom and each takes those above it, the
// device the probe and the link the device, clock and folder. The warnings stand before the link
// so that they outlive the callback that appends to them. That callback holds this, so a Rig must
// stay where it was built.
struct Rig {
    TempDir dir;
    FakeLinkClock clock;
    sim::Qpx204 probe{clock};
    sim::SimUsbDevice device{probe};
    std::vector<std::string> warnings;
    UsbLink link{device, clock, dir.Path(),
                 [this](std::string_view w) { warnings.emplace_back(w); }};
    UsbProbe commands{link};
};

TEST(UsbTransport, ConnectAndTheWaysItFails) {
    {
        Rig r;
        EXPECT_TRUE(r.link.USB_ProbeConnect());
        EXPECT_TRUE(r.link.USB_ProbeConnect());  // the second frees what the first opened
        // Two opens show that the second connect went through the device again and did not just
        // keep the first handle.
        EXPECT_EQ(r.device.OpenCount(), 2);
        EXPECT_TRUE(r.link.USB_ProbeDisconnect());
        EXPECT_FALSE(r.device.IsOpen());
        EXPECT_TRUE(r.warnings.empty());
    }
    const struct {
        UsbFault fault;
        const char* warning;  // nullptr: none
    } cases[] = {
        {UsbFault::NoDevice, "USB Peripheral Not Found."},
        {UsbFault::OpenFailure, "Cannot Open USB Driver."},
        {UsbFault::WrongMakerWord, nullptr},  // silently not ours
        {UsbFault::WrongIdentification, nullptr},
        {UsbFault::FailingRequests, nullptr},
    };
    for (const auto& c : cases) {
        // A new Rig for each case, so that a warning from one fault is not counted for the next.
        Rig r;
        r.device.faults = {c.fault};
        EXPECT_FALSE(r.link.USB_ProbeConnect()) << static_cast<int>(c.fault);
        if (c.warning) {
            ASSERT_EQ(r.warnings.size(), 1u);
            EXPECT_EQ(r.warnings[0], c.warning);
        } else {
            EXPECT_TRUE(r.warnings.empty());
        }
    }
}

// Lets the base class really open the device and changes only the status: kUsbOk becomes
// kUsbOpenAccepted, while a failure passes through as it is.
class AcceptedOpenDevice : public sim::SimUsbDevice {
  public:
    using SimUsbDevice::SimUsbDevice;
    UsbStatus OpenDevice(int n) override {
        const UsbStatus s = SimUsbDevice::OpenDevice(n);
        return s == kUsbOk ? kUsbOpenAccepted : s;
    }
};

TEST(UsbTransport, OpenStatusE000A010CountsAsSuccess) {
    TempDir dir;
    FakeLinkClock clock;
    sim::Qpx204 probe(clock);
    AcceptedOpenDevice device(probe);
    UsbLink link(device, clock, dir.Path());
    EXPECT_TRUE(link.USB_ProbeConnect());
}

TEST(UsbTransport, DisconnectFreesEvenWhenTheRequestFails) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    // The fault is planted after the connect, which would itself fail if requests failed. The
    // disconnect then has to report false and still close the device.
    r.device.faults = {UsbFault::FailingRequests};
    EXPECT_FALSE(r.link.USB_ProbeDisconnect());
    EXPECT_FALSE(r.device.IsOpen());
}

TEST(UsbTransport, SilentProbeEndsThePipeReadAfter500ms) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    // Old text is put in read.tmp first: the read must empty the file even when no byte arrives,
    // or stale data could pass for a reply.
    WriteFile(r.dir / "read.tmp", "old content");
    const std::int64_t start = r.clock.NowMs();
    // No command has asked the probe for data, so nothing comes and only the silence limit can end
    // this read. A silent read still counts as started, with 0 bytes.
    const auto result = r.link.PipeRead(kMemoryEndpoint, 1 << 20);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.bytes, 0u);
    EXPECT_GE(r.clock.NowMs() - start, 500);
    EXPECT_LT(r.clock.NowMs() - start, 600);
    EXPECT_EQ(ReadFile(r.dir / "read.tmp"), "");
}

TEST(UsbTransport, AStalledPipeEndsThePipeRead) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    r.device.faults = {UsbFault::StalledPipe};
    const std::int64_t start = r.clock.NowMs();
    const auto result = r.link.PipeRead(kHeaderEndpoint, 1 << 20);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.bytes, 0u);
    // Only an upper bound here: a stall may end the read before the 500 ms of silence are over.
    EXPECT_LT(r.clock.NowMs() - start, 600);
    // A read that ended on a stall must not leave the link marked as reading.
    EXPECT_FALSE(r.link.Reading());
}

TEST(UsbTransport, ASecondPipeReadIsRefusedAfterItsStartRequest) {
    Rig r;
    r.probe.GenerateCampaign(1, 50, 15, DateTime{2026, 1, 1, 0, 0, 0});
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    struct Sink : ReadingSink {
        std::function<void()> onRead;
        void SetRead(std::string_view text) override {
            // The text "0" is passed over, so the inner command runs once some measurements have
            // been counted, while the outer pipe read is under way.
            if (onRead && text != "0") onRead();
        }
    } sink;
    // Starts as true so that the test also fails if the callback never runs.
    bool innerResult = true;
    std::size_t requestsBefore = 0;
    sink.onRead = [&] {
        // The connect and the memory read have already sent requests, so the count is no longer 0
        // after the first pass, and the inner read is tried once only.
        if (requestsBefore != 0) return;
        requestsBefore = r.device.requests.size();
        ParameterBlock b;
        innerResult = r.commands.USB_ProbeReadHeader(0, b);
    };
    // The refused inner read must not disturb the outer one, which still runs to its end.
    EXPECT_TRUE(r.commands.USB_ProbeReadMemory(0, 50, 1, r.dir / "meas.tmp", sink, {}));
    EXPECT_FALSE(innerResult);
    ASSERT_GT(r.device.requests.size(), requestsBefore);
    // The old request count is the index of the first request sent by the inner command: its start
    // request went out although its pipe read was refused.
    EXPECT_EQ(r.device.requests[requestsBefore], usb_request::kReadHeader);
}

TEST(UsbCommands, SmallReplies) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    EXPECT_EQ(r.commands.USB_ProbeReadVersion(), "1.5");
    r.probe.GenerateCampaign(2, 300, 15, DateTime{2026, 1, 1, 0, 0, 0});
    // The high byte comes first: 1 * 256 + 44 = 300. A count above 255 shows that both bytes are
    // used.
    EXPECT_EQ(r.commands.USB_ProbeReadNumMeas(0), 300);  // reply 0x01, 0x2C
    EXPECT_EQ(r.commands.USB_ProbeReadNumMeas(1), 0);
    EXPECT_EQ(r.commands.USB_ProbeReadKind(), 0);
    r.probe.memoryReader = true;
    EXPECT_EQ(r.commands.USB_ProbeReadKind(), 1);
    // The fault stays in force for the commands below, and each has its own answer to a failed
    // request. A count of 0 can therefore mean an empty memory or a failed request, whereas the
    // kind uses -1, which is no valid kind.
    r.device.faults = {UsbFault::FailingRequests};
    EXPECT_EQ(r.commands.USB_ProbeReadVersion(), "unknown");
    EXPECT_EQ(r.commands.USB_ProbeReadNumMeas(0), 0);
    EXPECT_EQ(r.commands.USB_ProbeReadKind(), -1);
    EXPECT_EQ(r.commands.USB_ProbeReadClock(), DateTime{});  // the zero date-time
    EXPECT_FALSE(r.commands.USB_ProbeReadSensors(3).has_value());
    const std::uint8_t one[] = {'1'};
    // The dot follows the first byte, and a missing byte just leaves its place blank.
    EXPECT_EQ(VersionText({}), ".");
    EXPECT_EQ(VersionText(one), "1.");
}

TEST(UsbCommands, ClockWriteSendsTimeThenDate) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    r.commands.USB_ProbeWriteClock(DateTime{2024, 12, 31, 23, 59, 58});
    const auto& out = r.device.outRequests;
    ASSERT_GE(out.size(), 2u);
    // Counted from the end, so that requests sent by the connect do not matter. The time goes as
    // hour, minute, second and the date as day, month and two-digit year, so 2024 is sent as 24
    // and must be read back as 2024.
    EXPECT_EQ(out[out.size() - 2].request, usb_request::kWriteTime);
    EXPECT_EQ(out[out.size() - 2].payload, (std::vector<std::uint8_t>{23, 59, 58}));
    EXPECT_EQ(out.back().request, usb_request::kWriteDate);
    EXPECT_EQ(out.back().payload, (std::vector<std::uint8_t>{31, 12, 24}));
    EXPECT_EQ(r.commands.USB_ProbeReadClock(), (DateTime{2024, 12, 31, 23, 59, 58}));
}

TEST(UsbCommands, HeaderPacketsSplitMasterFieldsAndCutSensorFields) {
    ParameterBlock b;
    // "COMMENTS;" + value + ";" = 10 + value bytes.
    b.SetField(0, 63, std::string(51, 'x'));  // 61 bytes of text
    // A packet holds the unit, the field index, the part number and 61 bytes of text. Here 10 + 51
    // = 61 bytes fill bytes 3 to 63 exactly, leaving no room for a closing zero, so a second part
    // of zeros follows.
    auto packets = HeaderPackets(b, 0, 63);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0][0], 0);
    EXPECT_EQ(packets[0][1], 63);
    EXPECT_EQ(packets[0][2], 0);
    EXPECT_EQ(packets[0][63], ';');
    EXPECT_EQ(packets[1][2], 1);
    EXPECT_TRUE(std::all_of(packets[1].begin() + 3, packets[1].end(),
                            [](std::uint8_t v) { return v == 0; }));
    b.SetField(0, 63, std::string(50, 'x'));  // 60 bytes
    packets = HeaderPackets(b, 0, 63);
    // With 60 bytes the last ";" falls on byte 62 and byte 63 stays zero, so one packet is enough.
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0][62], ';');
    EXPECT_EQ(packets[0][63], 0);
    // Sensor 12 field 0: "#SENSOR12;" + 58 + ";" = 70 bytes, cut to 61.
    b.SetField(12, 0, std::string(59, 'y'));
    // A sensor field gets one packet, however long it is. The name and its ";" take 10 of the 61
    // bytes, so 51 characters of the value remain and the closing ";" is lost.
    packets = HeaderPackets(b, 12, 0);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0][0], 12);
    EXPECT_EQ(std::string(packets[0].begin() + 3, packets[0].begin() + 13), "#SENSOR12;");
    EXPECT_EQ(packets[0][63], 'y');
}

TEST(UsbCommands, HeaderRecordValues) {
    // Makes a record of 256 bytes filled up with zeros. The text must not be longer than that, as
    // the copy does not check.
    auto record = [](std::string text) {
        std::vector<std::uint8_t> r(256, 0);
        std::copy(text.begin(), text.end(), r.begin());
        return r;
    };
    EXPECT_EQ(HeaderRecordValue(record("PERIOD;15;")), "15");
    // The value counts only when a second ";" closes it, so a cut record gives an empty value,
    // just like a field that is really empty.
    EXPECT_EQ(HeaderRecordValue(record("PERIOD;15")), "");
    EXPECT_EQ(HeaderRecordValue(record("COMMENTS;;")), "");
    EXPECT_EQ(HeaderRecordValue(record("")), "");
}

TEST(UsbCommands, HeaderWriteAndReadRoundTrip) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    ParameterBlock b = r.probe.Parameters();
    // Two sensors make the header cover units 0 to 2, the units compared at the end.
    b.SetField(0, master_field::kNSlaves, "2");
    // The value has 162 characters. With "COMMENTS;" and the last ";" that makes 172 bytes, sent
    // as parts of 61, 61 and 50, so the read has to get back a text that was split.
    b.SetField(0, master_field::kComments, std::string(150, 'c') + "\tsecond line");
    b.SetField(2, 4, "3.25");
    std::vector<int> progress;
    r.commands.USB_ProbeWriteHeader(b, [&](int p) { progress.push_back(p); });
    EXPECT_EQ(progress.back(), 100);
    ParameterBlock back;
    ASSERT_TRUE(r.commands.USB_ProbeReadHeader(0, back));
    for (int u = 0; u <= 2; ++u)
        for (int i = 0; i < kFieldCount; ++i)
            ASSERT_EQ(back.Field(u, i), b.Field(u, i)) << u << "/" << i;
}

TEST(UsbCommands, HeaderReadRejectsAShortStreamAndKeepsTheBlock) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    r.device.faults = {UsbFault::SilenceMidStream};
    ParameterBlock b;
    b.SetField(0, 0, "kept");
    // A stream that breaks off throws, while a read refused by the link returns false. The block
    // must not be touched before the whole header has arrived.
    EXPECT_THROW(r.commands.USB_ProbeReadHeader(0, b), IoError);
    EXPECT_EQ(b.Field(0, 0), "kept");
}

TEST(UsbCommands, MemoryReadCopiesRecordsOutOfTheirStride) {
    for (int n : {3, 8}) {
        Rig r;
        r.probe.GenerateCampaign(n, 200, 15, DateTime{2026, 1, 1, 0, 0, 0},
                                 static_cast<unsigned>(n));
        ASSERT_TRUE(r.link.USB_ProbeConnect());
        ReadingSink sink;
        ASSERT_TRUE(r.commands.USB_ProbeReadMemory(0, 200, n, r.dir / "meas.tmp", sink, {}));
        const auto& memory = r.probe.Memory(0);
        EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), std::string(memory.begin(), memory.end())) << n;
    }
    EXPECT_EQ(RecordStride(3), 128u);
    // A record of 8 sensors has 144 bytes but takes 192 in the stream, so the 48 bytes after each
    // one must be left out of the dump.
    EXPECT_EQ(RecordLength(8), 144u);
    EXPECT_EQ(RecordStride(8), 192u);
}

// The process stalls for 700 ms in the middle of a memory read (a busy window): what the probe
// sent meanwhile is collected before the silence is judged, and every byte arrives.
TEST(UsbCommands, AStallOfTheProcessIsNotTheProbesSilence) {
    TempDir dir;
    test::StallingClock clock;  // 700 ms at the 20th pump
    // Built by hand because Rig has a fixed clock type. The order is the same as in Rig.
    sim::Qpx204 probe{clock};
    probe.GenerateCampaign(2, 500, 15, DateTime{2026, 1, 1, 0, 0, 0});
    sim::SimUsbDevice device{probe};
    device.buffersPerPoll = 4;  // a read of many polls, stalled in its middle
    UsbLink link{device, clock, dir.Path(), [](std::string_view) {}};
    UsbProbe commands{link};
    ASSERT_TRUE(link.USB_ProbeConnect());
    ReadingSink sink;
    ASSERT_TRUE(commands.USB_ProbeReadMemory(0, 500, 2, dir / "meas.tmp", sink, {}));
    // Shows that the 20th pump, and with it the stall, was reached. Without this check a shorter
    // read would pass and prove nothing.
    EXPECT_GE(clock.pumps, 20);
    const auto& memory = probe.Memory(0);
    EXPECT_EQ(ReadFile(dir / "meas.tmp"), std::string(memory.begin(), memory.end()));
}

TEST(UsbCommands, CancelledOrShortMemoryReadKeepsThePreviousDump) {
    Rig r;
    r.probe.GenerateCampaign(2, 500, 15, DateTime{2026, 1, 1, 0, 0, 0});
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    WriteFile(r.dir / "meas.tmp", "previous dump");
    ReadingSink sink;
    int calls = 0;
    // The callback answers false twice and true on its third call. A cancel is reported as false,
    // whereas the broken streams below throw.
    EXPECT_FALSE(r.commands.USB_ProbeReadMemory(0, 500, 2, r.dir / "meas.tmp", sink,
                                                [&] { return ++calls > 2; }));
    EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), "previous dump");
    for (UsbFault f :
         {UsbFault::ShortStream, UsbFault::SilenceMidStream, UsbFault::DisconnectMidStream}) {
        r.device.faults = {f};
        // Connects again for each fault, since the one before may have left the link closed. The
        // faults act on the stream, so the connect itself must succeed.
        ASSERT_TRUE(r.link.USB_ProbeConnect()) << static_cast<int>(f);
        EXPECT_THROW(r.commands.USB_ProbeReadMemory(0, 500, 2, r.dir / "meas.tmp", sink, {}),
                     IoError);
        EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), "previous dump");
    }
}

TEST(UsbCommands, ReadingWindowFigures) {
    Rig r;
    r.probe.GenerateCampaign(1, 1000, 15, DateTime{2026, 1, 1, 0, 0, 0});
    // Few buffers per poll spread the read over many polls, so the progress is reported in several
    // steps.
    r.device.buffersPerPoll = 4;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    struct Sink : ReadingSink {
        std::string total, read;
        std::vector<int> progress;
        void SetTotal(std::string_view t) override { total = t; }
        void SetRead(std::string_view t) override { read = t; }
        void SetProgress(int p) override { progress.push_back(p); }
    } sink;
    ASSERT_TRUE(r.commands.USB_ProbeReadMemory(0, 1000, 1, r.dir / "meas.tmp", sink, {}));
    EXPECT_EQ(sink.total, "1000");
    EXPECT_EQ(sink.read, "1000");
    EXPECT_EQ(sink.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(sink.progress.begin(), sink.progress.end()));
    EXPECT_EQ(MemoryReadPercent(1, 8), 12);  // 12.5: halves to even
    // Done, total and elapsed ms: 10 took 60 s, so the other 90 take 540 s, or 9 mn. With nothing
    // done there is no rate to go by, and the text is empty.
    EXPECT_EQ(TimeLeftText(10, 100, 60000), "9 mn");
    EXPECT_EQ(TimeLeftText(90, 100, 60000), "7 s");  // 6.67 s
    EXPECT_EQ(TimeLeftText(0, 100, 60000), "");
}

TEST(UsbCommands, ErasesWaitForTheProbeWithinTheirTimeOuts) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    r.probe.eraseMemoryMs = 20000;
    std::int64_t start = r.clock.NowMs();
    EXPECT_TRUE(r.commands.USB_ProbeDeleteMemory());
    // The upper bounds in this test leave 2 s beyond the erase time or the time-out.
    EXPECT_GE(r.clock.NowMs() - start, 20000);
    EXPECT_LT(r.clock.NowMs() - start, 22000);
    EXPECT_EQ(r.probe.Count(0), 0);

    r.probe.eraseMemoryMs = 400000;  // longer than the 180 s allowed
    start = r.clock.NowMs();
    EXPECT_FALSE(r.commands.USB_ProbeDeleteMemory());
    EXPECT_GE(r.clock.NowMs() - start, 180000);
    EXPECT_LT(r.clock.NowMs() - start, 182000);

    // Lets the erase that timed out run to its end, so that the header erase starts on an idle
    // probe. Its 30 s are then set against a limit of 12 s.
    r.clock.Advance(400000);
    r.probe.eraseHeaderMs = 30000;
    start = r.clock.NowMs();
    EXPECT_FALSE(r.commands.USB_ProbeDeleteHeader());
    EXPECT_GE(r.clock.NowMs() - start, 12000);
    EXPECT_LT(r.clock.NowMs() - start, 14000);
}

TEST(UsbCommands, SensorReportVerdicts) {
    // Each unit has 16 bytes and its status is byte 12 of them, so sensor 2 is at 32 + 12 = 44. OK
    // needs bit 4 set and bit 0 clear. The 64 bytes end with sensor 3, so there are three verdicts
    // although 5 is passed.
    std::vector<std::uint8_t> reply(64, 0);
    reply[16 + 12] = 0x10;  // sensor 1: OK
    reply[32 + 12] = 0x00;  // sensor 2: ERROR (nothing reported)
    reply[48 + 12] = 0x11;  // sensor 3: ERROR (bit 0)
    const SensorReport report = BuildSensorReport(reply, 5);
    EXPECT_EQ(
        EnglishOf(report.verdicts),
        (std::vector<std::string>{"Sensor #1 : OK", "Sensor #2 : ERROR", "Sensor #3 : ERROR"}));
    // Sixteen columns of a zero and a tab make 32 characters, and the last zero with its line end
    // makes 3, hence 35.
    EXPECT_EQ(report.memo.substr(0, 35), "0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n");
    EXPECT_EQ(std::count(report.memo.begin(), report.memo.end(), '\n'), 5);
}

}  // namespace
}  // namespace kvo
