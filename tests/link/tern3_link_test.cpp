// The TERN3's command set against the simulated TERN3, on a fake clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "common/errors.h"
#include "data/tern3_record.h"
#include "link/tern3/usb_commands.h"
#include "sim/sim_usb_device.h"
#include "sim/tern3.h"
#include "tests/support/stalling_clock.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using sim::UsbFault;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace req = tern3::usb_request;

// Members are built from top to bottom and destroyed in reverse. The link takes the device, the
// clock and the directory, and its warning callback appends to warnings, so all of these must be
// declared above it. The command set comes last because it is built on the link.
struct Rig {
    TempDir dir;
    FakeLinkClock clock;
    sim::Tern3 probe{clock};
    sim::SimUsbDevice device{probe};
    std::vector<std::string> warnings;
    UsbLink link{device, clock, dir.Path(),
                 [this](std::string_view w) { warnings.emplace_back(w); }};
    tern3::UsbProbe commands{link};

    // Searches the request log from its end, so a request sent several times gives its latest
    // payload. A request that was never sent fails the test here, so an expected empty payload
    // can't be mistaken for a missing request.
    std::vector<std::uint8_t> LastPayload(std::uint8_t request) const {
        for (auto it = device.outRequests.rbegin(); it != device.outRequests.rend(); ++it)
            if (it->request == request) return it->payload;
        ADD_FAILURE() << "no request " << int{request};
        return {};
    }
};

// Turns the probe's memory into a string, so that it can be compared with what ReadFile returns.
std::string Bytes(const std::vector<std::uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

TEST(Tern3Link, ConnectsWithItsOwnRequestsAndFailsInFrench) {
    {
        Rig r;
        ASSERT_TRUE(r.commands.Link().USB_ProbeConnect());
        EXPECT_TRUE(r.link.USB_ProbeDisconnect());
        // The log must hold exactly these two requests in this order, so an extra request during
        // connection would also fail the test.
        EXPECT_EQ(r.device.requests, (std::vector<std::uint8_t>{0x11, 0x12}));
    }
    {
        // The QPX204's identification request means nothing to this probe.
        TempDir dir;
        FakeLinkClock clock;
        sim::Tern3 probe(clock);
        sim::SimUsbDevice device(probe);
        UsbLink link(device, clock, dir.Path());
        // Unlike in Rig, no tern3::UsbProbe was built on this link. Building one is what makes the
        // link accept a TERN3, so it has to happen before USB_ProbeConnect.
        EXPECT_FALSE(link.USB_ProbeConnect());
    }
    // A null warning means that the connection must fail without any message. The second text is
    // split after \xE9 because a hex escape takes every hex digit that follows, and the "de" of
    // "der" would be read as part of it.
    const struct {
        UsbFault fault;
        const char* warning;
    } cases[] = {
        {UsbFault::NoDevice, "Le p\xE9riph\xE9rique USB est introuvable"},
        {UsbFault::OpenFailure,
         "Impossible d'acc\xE9"
         "der aux pilotes USB"},
        {UsbFault::WrongMakerWord, nullptr},
        {UsbFault::WrongIdentification, nullptr},
        {UsbFault::FailingRequests, nullptr},
    };
    for (const auto& c : cases) {
        Rig r;
        r.device.faults = {c.fault};
        EXPECT_FALSE(r.link.USB_ProbeConnect()) << static_cast<int>(c.fault);
        EXPECT_EQ(r.warnings,
                  c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}

TEST(Tern3Link, NumbersGoOutBigEndianAndComeBack) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    // 1250 is 0x04E2, so the high byte 0x04 goes out first and 0xE2 second.
    r.commands.USB_ProbeWriteHT(1250);
    EXPECT_EQ(r.LastPayload(req::kWriteHT), (std::vector<std::uint8_t>{0x04, 0xE2}));
    EXPECT_EQ(r.probe.HighVoltage(), 1250);
    r.commands.USB_ProbeWriteHT(0x12345);  // the low 16 bits only
    EXPECT_EQ(r.LastPayload(req::kWriteHT), (std::vector<std::uint8_t>{0x23, 0x45}));
    // The LED value travels in one byte: 0x102 loses its upper part and arrives as 2.
    r.commands.USB_ProbeSetLeds(0x102);
    EXPECT_EQ(r.LastPayload(req::kSetLeds), (std::vector<std::uint8_t>{0x02}));
    EXPECT_EQ(r.probe.Leds(), 2);

    // 3600 is 0x00000E10 and fills four bytes. The cycle count has only one byte, so 300 goes out
    // as 300 - 256 = 44.
    r.commands.Values().period = 3600;
    r.commands.Values().cycles = 300;
    r.commands.USB_ProbeWritePeriod();
    r.commands.USB_ProbeWriteCycle();
    EXPECT_EQ(r.LastPayload(req::kWritePeriod), (std::vector<std::uint8_t>{0, 0, 0x0E, 0x10}));
    EXPECT_EQ(r.LastPayload(req::kWriteCycle), (std::vector<std::uint8_t>{300 & 0xFF}));
    // Zeroed first, so that the values checked below can only come from the probe's replies.
    r.commands.Values().period = 0;
    r.commands.Values().cycles = 0;
    EXPECT_TRUE(r.commands.USB_ProbeReadPeriod());
    r.commands.USB_ProbeReadCycle();
    EXPECT_EQ(r.commands.Values().period, 3600u);
    EXPECT_EQ(r.commands.Values().cycles, 300 & 0xFF);

    // The top bit is set and the four bytes differ, so a sign extension or two swapped bytes would
    // change the value read back.
    r.commands.Values().period = 0x89ABCDEF;  // all four bytes matter
    r.commands.USB_ProbeWritePeriod();
    EXPECT_TRUE(r.commands.USB_ProbeReadPeriod());
    EXPECT_EQ(r.commands.Values().period, 0x89ABCDEFu);
}

// A TERN3 whose answers to some IN requests are set by the test.
class ScriptedTern3 : public sim::Tern3 {
  public:
    using Tern3::Tern3;
    std::map<std::uint8_t, std::vector<std::uint8_t>> replies;
    // A scripted reply takes the place of the simulated one and is cut to the length asked for.
    // Requests without an entry go to the simulated TERN3. An entry holding an empty vector still
    // counts as scripted: the request succeeds with no bytes.
    UsbStatus VendorIn(std::uint8_t request, std::size_t length,
                       std::vector<std::uint8_t>& reply) override {
        const auto it = replies.find(request);
        if (it == replies.end()) return Tern3::VendorIn(request, length, reply);
        reply = it->second;
        if (reply.size() > length) reply.resize(length);
        return kUsbOk;
    }
};

TEST(Tern3Link, RepliesShortFailedOrOdd) {
    TempDir dir;
    FakeLinkClock clock;
    ScriptedTern3 probe(clock);
    sim::SimUsbDevice device(probe);
    UsbLink link(device, clock, dir.Path());
    tern3::UsbProbe commands(link);
    ASSERT_TRUE(link.USB_ProbeConnect());
    auto& v = commands.Values();

    // The first four bytes, 0x000186A0, are 100000 with the high byte first. The four after them
    // must not affect the result.
    probe.replies[req::kReadSensor] = {0x00, 0x01, 0x86, 0xA0, 0xDE, 0xAD, 0xBE, 0xEF};
    EXPECT_TRUE(commands.USB_ProbeReadSensor());
    EXPECT_EQ(v.result, 100000u);
    // A short reply must also clear the result: the 100000 of the read before may not survive as
    // if it were new.
    probe.replies[req::kReadSensor] = {0x00, 0x01};  // too short to be a result
    EXPECT_FALSE(commands.USB_ProbeReadSensor());
    EXPECT_EQ(v.result, 0u);
    probe.replies[req::kReadPeriod] = {0x0E};
    // A non-zero start value shows that the short reply overwrites the period with 0 and doesn't
    // just leave it alone.
    v.period = 77;
    EXPECT_FALSE(commands.USB_ProbeReadPeriod());
    EXPECT_EQ(v.period, 0u);
    // The request succeeds but brings no byte. USB_ProbeReadCycle has no return value to report
    // this, so the zero is the only sign.
    probe.replies[req::kReadCycle] = {};
    v.cycles = 9;
    commands.USB_ProbeReadCycle();
    EXPECT_EQ(v.cycles, 0);
    // The dot is added even when the second character is missing. The full reply further down
    // gives "1.2".
    probe.replies[req::kReadVersion] = {'1'};
    commands.USB_ProbeReadVersion();
    EXPECT_EQ(v.version, "1.");
    // A time that can't be converted is thrown to the caller. This differs from a failed request,
    // which gives a default DateTime at the end of this test.
    probe.replies[req::kReadTime] = {10, 61};
    EXPECT_THROW(commands.USB_ProbeReadClock(), ConversionError);

    // With no scripted replies left, the simulated probe answers again, now with 12 records.
    probe.replies.clear();
    probe.GenerateCampaign(12, 600, 1, DateTime{2025, 3, 1, 0, 0, 0});
    commands.USB_ProbeReadVersion();
    commands.USB_ProbeReadNumMeas();
    EXPECT_EQ(v.version, "1.2");
    EXPECT_EQ(v.count, 12);

    // Every request failing: the fallbacks, and the count kept from before.
    device.faults = {UsbFault::FailingRequests};
    // Set to non-zero values so that the zeros below are shown to come from the failed reads. The
    // count follows another rule and keeps the 12 it had.
    v.period = v.result = 5;
    v.cycles = 5;
    commands.USB_ProbeReadVersion();
    commands.USB_ProbeReadNumMeas();
    EXPECT_FALSE(commands.USB_ProbeReadPeriod());
    EXPECT_FALSE(commands.USB_ProbeReadSensor());
    commands.USB_ProbeReadCycle();
    EXPECT_EQ(v.version, "unknown");
    EXPECT_EQ(v.count, 12);
    EXPECT_EQ(v.period, 0u);
    EXPECT_EQ(v.result, 0u);
    EXPECT_EQ(v.cycles, 0);
    EXPECT_EQ(commands.USB_ProbeReadClock(), DateTime{});
}

TEST(Tern3Link, HeaderPacketsCarrySixtyTwoBytesAndEndWithAZero) {
    tern3::Header h;
    // A packet has 64 bytes: the header entry's number, the packet's index and 62 bytes of text.
    // The text needs room for itself, a ";" and at least one zero, so the packet count is (length
    // + 2) / 62 rounded up. 60 gives 62 / 62 = 1 packet, 61 gives 63 and so 2, 122 gives 124 and
    // still 2, and 123 gives 125 and so 3.
    const struct {
        std::size_t length;
        std::size_t packets;
    } cases[] = {{0, 1}, {60, 1}, {61, 2}, {62, 2}, {122, 2}, {123, 3}, {240, 4}};
    for (const auto& c : cases) {
        h[7] = std::string(c.length, 'x');
        const auto packets = tern3::HeaderPackets(h, 7);
        ASSERT_EQ(packets.size(), c.packets) << c.length;
        std::string text;
        for (std::size_t k = 0; k < packets.size(); ++k) {
            ASSERT_EQ(packets[k].size(), 64u);
            EXPECT_EQ(packets[k][0], 7);
            EXPECT_EQ(packets[k][1], k);
            text.append(packets[k].begin() + 2, packets[k].end());
        }
        // Everything after the ";" is zeros. At length 60 one zero is left; at 61 the text and ";"
        // fill the first packet and the second carries 62 zeros.
        EXPECT_EQ(text, h[7] + ";" + std::string(packets.size() * 62 - c.length - 1, '\0'));
    }
}

TEST(Tern3Link, HeaderWrittenReadsBackIdentical) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    tern3::Header h;
    for (int q = 0; q < 64; ++q) h[static_cast<std::size_t>(q)] = "v" + std::to_string(q * 7);
    h[3] = "";
    h[5] = "04/2026";
    h[21] = "30";
    // These lengths sit on the packet edges. With 61 characters the ";" is the last byte of the
    // first packet, with 62 it opens the second one, and the 242 bytes of entry 31 need four
    // packets.
    h[30] = std::string(61, 'a');
    h[31] = std::string(240, 'c') + "\xE9\xE8";  // 8-bit text travels as it is
    h[32] = std::string(62, 'b');
    ASSERT_TRUE(r.commands.USB_ProbeDeleteHeader());
    r.commands.Values().header = h;
    std::vector<int> progress;
    // Progress is reported once for each of the 64 entries, as a rounded percentage: the first is
    // 100 / 64 and the 32nd is 50.
    r.commands.USB_ProbeWriteHeader([&](int p) { progress.push_back(p); });
    ASSERT_EQ(progress.size(), 64u);
    EXPECT_EQ(progress.front(), 2);  // 1.5625
    EXPECT_EQ(progress[31], 50);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(r.probe.Header(), h);

    // The local copy is emptied so that the comparison below can't pass on what was just written.
    r.commands.Values().header = {};
    ASSERT_TRUE(r.commands.USB_ProbeReadHeader());
    EXPECT_EQ(r.commands.Values().header, h);
}

TEST(Tern3Link, AHeaderStreamCutShortIsAnError) {
    for (auto fault : {UsbFault::SilenceMidStream, UsbFault::DisconnectMidStream}) {
        Rig r;
        ASSERT_TRUE(r.link.USB_ProbeConnect());
        // A failed read must leave the header as it was, so the new values may not be stored
        // before the whole stream has arrived.
        r.commands.Values().header[0] = "kept";
        r.device.faults = {fault};
        // Time is taken from the fake clock, so the limit of 2000 ms covers the waits of the link
        // and not the speed of the machine.
        const std::int64_t start = r.clock.NowMs();
        EXPECT_THROW(r.commands.USB_ProbeReadHeader(), IoError);
        EXPECT_LT(r.clock.NowMs() - start, 2000);
        EXPECT_EQ(r.commands.Values().header[0], "kept");
    }
    // A record of only two bytes gives an empty value and doesn't throw.
    EXPECT_EQ(tern3::HeaderRecordValue(std::vector<std::uint8_t>{'a', 'b'}), "");
}

// Keeps only the latest text of each kind, so after a read it shows the final total and the final
// progress.
struct CountingSink : ReadingSink {
    std::string total, read;
    void SetTotal(std::string_view t) override { total = t; }
    void SetRead(std::string_view t) override { read = t; }
};

TEST(Tern3Link, MemoryIsReadWholeRecordByRecord) {
    // With zero records the read must still succeed, give an empty dump and show "0" for both
    // texts.
    for (int records : {0, 3, 1000}) {
        Rig r;
        r.probe.GenerateCampaign(records, 3600, 4, DateTime{2025, 12, 30, 22, 0, 0});
        ASSERT_TRUE(r.link.USB_ProbeConnect());
        // The count is fetched before the memory, as in the other memory reads here. Keep this
        // order when adding cases.
        r.commands.USB_ProbeReadNumMeas();
        CountingSink sink;
        ASSERT_TRUE(r.commands.USB_ProbeReadMemory(r.dir / "meas.tmp", sink));
        const std::string dump = ReadFile(r.dir / "meas.tmp");
        EXPECT_EQ(dump.size(), static_cast<std::size_t>(records) * 64);
        EXPECT_EQ(dump, Bytes(r.probe.Memory()));
        EXPECT_EQ(sink.total, std::to_string(records));
        EXPECT_EQ(sink.read, std::to_string(records));
    }
    // The generated records are a campaign: numbered, a period apart, across the new year.
    Rig r;
    // Records start at 22:00 on 31 December and lie an hour apart, so the third falls at 00:00 on
    // 1 January, with the year stored as 26. It begins at byte 2 * 64 = 128. Record numbers start
    // at 0 and cycles at 1, hence number 2 and cycle 3.
    r.probe.GenerateCampaign(30, 3600, 4, DateTime{2025, 12, 31, 22, 0, 0});
    const auto& m = r.probe.Memory();
    const auto first = tern3::DecodeRecord(std::span(m).subspan(0, 64));
    const auto third = tern3::DecodeRecord(std::span(m).subspan(128, 64));
    EXPECT_EQ(third.number, 2);
    EXPECT_EQ((std::array{third.day, third.month, third.year, third.hour}),
              (std::array<std::uint8_t, 4>{1, 1, 26, 0}));
    EXPECT_EQ(third.seconds, 3600u);
    EXPECT_EQ(third.cycle, 3);
    EXPECT_EQ(first.cycles, 4);
    EXPECT_NEAR(first.highVoltage, 1250, 10);
    EXPECT_GT(first.counter, 0u);
}

// A stall of 700 ms in the middle of the memory read: every byte still arrives.
TEST(Tern3Link, AStallOfTheProcessIsNotTheProbesSilence) {
    TempDir dir;
    test::StallingClock clock;  // 700 ms at the 20th pump
    sim::Tern3 probe{clock};
    probe.GenerateCampaign(1000, 3600, 4, DateTime{2025, 12, 30, 22, 0, 0});
    sim::SimUsbDevice device{probe};
    device.buffersPerPoll = 4;  // a read of many polls, stalled in its middle
    UsbLink link{device, clock, dir.Path(), [](std::string_view) {}};
    tern3::UsbProbe commands{link};
    ASSERT_TRUE(link.USB_ProbeConnect());
    commands.USB_ProbeReadNumMeas();
    CountingSink sink;
    ASSERT_TRUE(commands.USB_ProbeReadMemory(dir / "meas.tmp", sink));
    // Proves that the clock got as far as the stall. Without this check the test could pass on a
    // read too short to be interrupted.
    EXPECT_GE(clock.pumps, 20);
    EXPECT_EQ(ReadFile(dir / "meas.tmp"), Bytes(probe.Memory()));
}

TEST(Tern3Link, AReplayedProbeSendsItsDumpBack) {
    Rig r;
    tern3::Record rec;
    std::string dump;
    for (int i = 0; i < 5; ++i) {
        rec.number = static_cast<std::uint16_t>(i);
        // The added constant gives the counter four different non-zero bytes, so one that is lost
        // in encoding or decoding shows up.
        rec.counter = 1000u * static_cast<unsigned>(i) + 0x01020304u;
        rec.highVoltage = 1234;
        const auto b = tern3::EncodeRecord(rec);
        EXPECT_EQ(tern3::DecodeRecord(b), rec);
        dump.append(b.begin(), b.end());
    }
    tern3::Header h;
    h[21] = "45";
    // The 7 extra bytes are less than a 64-byte record, so the replay must drop them: the count
    // stays 5 and the dump read back ends with the fifth record.
    const std::string withTail = dump + "partial";  // not a record
    r.probe.LoadReplay(
        h, std::span(reinterpret_cast<const std::uint8_t*>(withTail.data()), withTail.size()));
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    r.commands.USB_ProbeReadNumMeas();
    ASSERT_TRUE(r.commands.USB_ProbeReadHeader());
    CountingSink sink;
    ASSERT_TRUE(r.commands.USB_ProbeReadMemory(r.dir / "meas.tmp", sink));
    EXPECT_EQ(r.commands.Values().count, 5);
    EXPECT_EQ(r.commands.Values().header, h);
    EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), dump);
}

TEST(Tern3Link, AMemoryReadThatFailsLeavesThePreviousDump) {
    const struct {
        UsbFault fault;
        bool cancel;
    } cases[] = {{UsbFault::ShortStream, false},
                 {UsbFault::SilenceMidStream, false},
                 {UsbFault::DisconnectMidStream, false},
                 {UsbFault::Slow, true}};
    for (const auto& c : cases) {
        Rig r;
        r.probe.GenerateCampaign(500, 600, 1, DateTime{2025, 1, 1, 0, 0, 0});
        ASSERT_TRUE(r.link.USB_ProbeConnect());
        r.commands.USB_ProbeReadNumMeas();
        WriteFile(r.dir / "meas.tmp", "previous");
        // The fault is set only after the connection and the count have succeeded, so it strikes
        // the memory read alone.
        r.device.faults = {c.fault};
        CountingSink sink;
        int buffers = 0;
        // For the fault cases the first test fails and the function stays false. For the cancel
        // case, calls made while the sink shows "0" are not counted, and the fourth counted call
        // asks for the stop.
        const auto cancel = [&] { return c.cancel && sink.read != "0" && ++buffers > 3; };
        const std::int64_t start = r.clock.NowMs();
        // The two endings must stay distinct for the caller: a cancelled read returns false, a
        // broken one throws IoError.
        if (c.cancel) {
            EXPECT_FALSE(r.commands.USB_ProbeReadMemory(r.dir / "meas.tmp", sink, cancel));
        } else {
            EXPECT_THROW(r.commands.USB_ProbeReadMemory(r.dir / "meas.tmp", sink, cancel), IoError)
                << static_cast<int>(c.fault);
        }
        EXPECT_LT(r.clock.NowMs() - start, 5000) << static_cast<int>(c.fault);
        // The old file must survive both endings, so new data may not replace it before the read
        // is complete. The link must also have left its reading state.
        EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), "previous") << static_cast<int>(c.fault);
        EXPECT_FALSE(r.link.Reading());
    }
}

TEST(Tern3Link, ClockAndErases) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    // Three seconds after 23:59:58 on a leap day it is 00:00:01 on 1 March. The date goes out as
    // day, month and two-digit year.
    r.commands.USB_ProbeWriteClock(DateTime{2024, 2, 29, 23, 59, 58});
    EXPECT_EQ(r.LastPayload(req::kWriteDate), (std::vector<std::uint8_t>{29, 2, 24}));
    r.clock.Advance(3000);
    EXPECT_EQ(r.commands.USB_ProbeReadClock(), (DateTime{2024, 3, 1, 0, 0, 1}));

    r.probe.GenerateCampaign(10, 600, 1, DateTime{2025, 1, 1, 0, 0, 0});
    std::int64_t start = r.clock.NowMs();
    EXPECT_TRUE(r.commands.USB_ProbeDeleteMemory());
    // The call may return true only once the erase is over, so at least the simulated erase time
    // must have passed on the fake clock.
    EXPECT_GE(r.clock.NowMs() - start, r.probe.eraseMemoryMs);
    EXPECT_EQ(r.probe.Count(), 0);
    EXPECT_TRUE(r.LastPayload(req::kDeleteMemory).empty());
    EXPECT_TRUE(r.commands.USB_ProbeDeleteHeader());
    EXPECT_EQ(r.probe.Header()[21], "");

    // A probe that never comes back: false after the time-outs, no longer.
    r.probe.eraseHeaderMs = r.probe.eraseMemoryMs = 10'000'000;
    start = r.clock.NowMs();
    EXPECT_FALSE(r.commands.USB_ProbeDeleteHeader());
    EXPECT_NEAR(r.clock.NowMs() - start, 12000, 1000);
    // Moving the clock past the header erase that is still running lets the memory erase start on
    // its own, so its time-out is measured alone.
    r.probe.eraseHeaderMs = 0;
    r.clock.Advance(10'000'000);
    start = r.clock.NowMs();
    EXPECT_FALSE(r.commands.USB_ProbeDeleteMemory());
    EXPECT_NEAR(r.clock.NowMs() - start, 180000, 1000);
}

// One calibration step as the calibration window drives it: settle, count, fetch.
std::uint32_t CountAt(tern3::UsbProbe& c, FakeLinkClock& clock, int volts, int minutes) {
    c.USB_ProbeWriteHT(volts);
    clock.Advance(30'000);  // settling
    // Stopping and then resetting drops whatever was counted during settling, so the result covers
    // only the given minutes.
    c.USB_ProbeStop();
    c.USB_ProbeRaz();
    c.USB_ProbeStart();
    // The minutes are widened before the multiplication, which in a 32-bit int would overflow from
    // 35,792 minutes on.
    clock.Advance(std::int64_t{minutes} * 60'000);
    c.USB_ProbeStop();
    // SetResults latches the count and ReadSensor fetches the latched value, so swapping the two
    // would return the previous step's count. The reset that follows doesn't touch the value
    // already fetched.
    c.USB_ProbeSetResults();
    EXPECT_TRUE(c.USB_ProbeReadSensor());
    c.USB_ProbeRaz();
    return c.Values().result;
}

TEST(Tern3Link, ACountingSweepShowsTheDetectorPlateau) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    ASSERT_TRUE(r.commands.USB_ProbeReadHeader());
    r.commands.USB_ProbeSetLeds(tern3::kLedsCounting);
    std::map<int, double> counts;
    for (int v = 500; v <= 2000; v += 100) counts[v] = CountAt(r.commands, r.clock, v, 10);
    r.commands.USB_ProbeSetLeds(tern3::kLedsIdle);
    EXPECT_EQ(r.probe.Leds(), tern3::kLedsIdle);

    EXPECT_EQ(counts[500], 0);
    EXPECT_EQ(counts[600], 0);
    EXPECT_GT(counts[800], 0);
    EXPECT_LT(counts[800], 0.5 * counts[1200]);  // a steep rise
    EXPECT_GT(counts[900], 2 * counts[800]);
    // The lowest and highest of the five steps from 1200 to 1600 V are compared, so no single step
    // may leave the plateau.
    double low = counts[1200], high = counts[1200];
    for (int v = 1200; v <= 1600; v += 100) {
        low = std::min(low, counts[v]);
        high = std::max(high, counts[v]);
    }
    // With more than 5000 counts, a scatter of about the square root is under 1.5 percent, which
    // leaves room within the 5 percent allowed below.
    EXPECT_GT(low, 5000);
    EXPECT_LT(high / low, 1.05);                  // flat within a few percent
    EXPECT_GT(counts[1600], counts[1200]);        // with a slight slope
    EXPECT_GT(counts[1900], 1.5 * counts[1600]);  // and a rise again past 1,800 V
    EXPECT_GT(counts[2000], counts[1900]);
}

TEST(Tern3Link, TheCounterCountsOnlyWhileStarted) {
    Rig r;
    ASSERT_TRUE(r.link.USB_ProbeConnect());
    r.commands.USB_ProbeWriteHT(1300);
    r.clock.Advance(600'000);  // not started: nothing
    r.commands.USB_ProbeSetResults();
    ASSERT_TRUE(r.commands.USB_ProbeReadSensor());
    EXPECT_EQ(r.commands.Values().result, 0u);

    r.commands.USB_ProbeStart();
    r.clock.Advance(60'000);
    r.commands.USB_ProbeStop();
    r.clock.Advance(600'000);  // stopped: the count stays
    r.commands.USB_ProbeSetResults();
    ASSERT_TRUE(r.commands.USB_ProbeReadSensor());
    // The curve gives a rate per second and the probe counted for 60 s. The tolerance is five
    // times the square root of the expected count: for 900 expected counts it would be 150.
    const double expected = r.probe.curve.Rate(1300) * 60;
    EXPECT_NEAR(r.commands.Values().result, expected, 5 * std::sqrt(expected));
    // The result stays latched until the next SetResults, even after a reset.
    r.commands.USB_ProbeRaz();
    ASSERT_TRUE(r.commands.USB_ProbeReadSensor());
    EXPECT_NEAR(r.commands.Values().result, expected, 5 * std::sqrt(expected));
    // Only this second latch picks up the counter that was reset above, so the result now drops to
    // 0.
    r.commands.USB_ProbeSetResults();
    ASSERT_TRUE(r.commands.USB_ProbeReadSensor());
    EXPECT_EQ(r.commands.Values().result, 0u);
}

}  // namespace
}  // namespace kvo
