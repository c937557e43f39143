// The serial link over a real pseudo-terminal with the real Qt serial port code; the
// simulated probe plays its side on the master.

#include "link/qpx204/serial_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <functional>

#include "common/errors.h"
#include "flows/interval_read.h"
#include "flows/probe_setup.h"
#include "flows/read_all_data.h"
#include "flows/read_resume.h"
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
    // Grows over the whole life of the port, so a test clears it before the exchange it wants to
    // compare. Bytes are added before they are forwarded and appear here even if the real write
    // fails.
    std::string written;
    bool Write(std::string_view bytes) override {
        written += bytes;
        return QtSerialPort::Write(bytes);
    }
};

// Member order matters: `link` is built from `port`, `clock` and the folder, so these must be
// declared before it, and they are destroyed after it.
struct Rig {
    TempDir dir;
    sim::PtyServer server;
    RecordingPort port;
    SteadyLinkClock clock;
    SerialLink link{port, clock, dir.Path()};
    // The server is already running when a test gets the rig. A test that alters the simulated
    // probe or its faults therefore stops the server, makes the change and starts it again.
    Rig() {
        link.SetPortName(server.SlavePath());
        server.Start();
    }
    // Stops the server while the port, the link and the folder still exist, since members are
    // destroyed only after this body.
    ~Rig() { server.Stop(); }
};

TEST(SerialLink, ConnectSequenceAndIdentification) {
    Rig r;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(r.link.RS_ProbeConnect());
    // Taken right after the connection, so the time covers the connect sequence alone. The lower
    // bound fails if one of the pauses is dropped.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    EXPECT_EQ(r.port.written, " SLID");
    EXPECT_GE(ms, 650);  // 250 + 250 + 100 + 50
    EXPECT_LT(ms, 3000);
    EXPECT_TRUE(r.link.RS_ProbeDisconnect());
    EXPECT_FALSE(r.port.IsOpen());
}

// Two ways to fail: a probe that answers with the wrong identification, and a port that cannot be
// opened. Both give false and no exception; the second also leaves a text in the port's ErrorText.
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
    // Day, month and two-digit year follow SD, hour and minute follow ST: 5 March 2024, 09:07
    // becomes 050324 and 0907. Seconds are not sent.
    EXPECT_EQ(r.port.written, "SD050324ST0907");
    ParameterBlock b = r.server.Probe().Parameters();
    b.SetField(0, master_field::kNSlaves, "2");
    b.SetField(2, 13, "0.25");
    r.port.written.clear();
    r.link.RS_ProbeWriteHeader(b);
    EXPECT_NE(r.port.written.find("SH0007LAST_MAINT;"), std::string::npos);
    // The four digits are two for the block and two for the field: 0213 is field 13 of block 2,
    // and 0007 above is field 7 of block 0.
    EXPECT_NE(r.port.written.find("SH0213PRESS_B1_SENSOR2;0.25;"), std::string::npos);
    ProbeParameters params;
    ParameterBlock back;
    // Reading into a fresh block shows that the probe stored the value, not merely that the bytes
    // were sent.
    ASSERT_TRUE(r.link.RS_ProbeReadParameters(0, params, back));
    EXPECT_EQ(back.Field(2, 13), "0.25");
    EXPECT_EQ(params.version, "1.5");
}

TEST(SerialLink, MemoryReadOfThreeRecordsKeepsEveryByte) {
    Rig r;
    r.server.Stop();
    sim::Qpx204& probe = r.server.Probe();
    probe.GenerateCampaign(2, 3, 15, DateTime{2026, 1, 1, 0, 0, 0});
    // Two bytes above 0x7F, placed inside the first record, show that the link passes all eight
    // bits and does not treat the data as text.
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
    // Three records of two sensors, 48 bytes each. One sensor gives records of 32 bytes in the
    // tests below.
    EXPECT_EQ(dump.size(), 144u);
    EXPECT_EQ(dump, std::string(probe.Memory(0).begin(), probe.Memory(0).end()));
    // The display starts at "0" and then shows the number of records read before each one, so the
    // last text is "2", not "3".
    EXPECT_EQ(sink.reads, (std::vector<std::string>{"0", "0", "1", "2"}));
}

// The values set by hand in `params` are markers: a marker that survives shows that a read left
// the field alone. A comment of 243 characters is the longest accepted; with 244 the whole
// parameter read fails.
TEST(SerialLink, CountLinesAndHeaderValueBounds) {
    Rig r;
    r.server.Stop();
    r.server.FrontEnd().countLine = "123";
    r.server.Probe().Parameters().SetField(0, master_field::kComments, std::string(243, 'c'));
    r.server.Start();
    ASSERT_TRUE(r.link.RS_ProbeConnect());
    ProbeParameters params;
    // One count line sets both counts: 77 is replaced by 123 in the first read, as the last check
    // of this test confirms.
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
    // The empty count line must leave this 5 in place. Without the marker, an untouched count
    // would look the same as one set to 123 again.
    params.internalCount = 5;
    EXPECT_FALSE(r.link.RS_ProbeReadParameters(0, params, block));
    EXPECT_EQ(params.internalCount, 5);
    EXPECT_EQ(block.Field(0, 63), std::string(243, 'c'));  // nothing half-read reaches the block
    EXPECT_EQ(params.externalCount, 123);                  // from the first read
}

// Derives from Rig, so the running server and the link exist before `probeLink` is built on them.
// Block, store and sink keep their contents from one read to the next; the working copy is made
// anew for each.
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
    // An existing data file is not lost when a new read loads: its contents must turn up in
    // meas1.kvo.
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
    // The same steps run with an honest probe and with one that answers wrongly on read-back, so
    // the two results differ only through the comparison of sent and received fields.
    for (const bool altered : {false, true}) {
        Rig r;
        r.server.Stop();
        sim::Qpx204& probe = r.server.Probe();
        probe.GenerateCampaign(1, 50, 15, DateTime{2026, 1, 1, 0, 0, 0});
        probe.eraseHeaderMs = probe.eraseMemoryMs = 50;
        // Only the answer is altered, not the stored value: field 4 of block 0 is kept as "30" but
        // read back as "30?". That is why the check of the stored field after the branches holds
        // in both runs.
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
            // The 50 records are still there because the comparison comes before the erase.
            // Erasing first would lose the campaign on a mere transmission error.
            EXPECT_EQ(probe.Count(0), 50);
            EXPECT_FALSE(probe.Acquiring());
        }
        EXPECT_EQ(probe.Parameters().Field(0, 4), "30");
        EXPECT_FALSE(r.port.IsOpen());
    }
}

// A fault before the identification ends with the outcome ConnectionFailed; a fault during the
// data ends with an IoError. `connects` says which of the two a case must give.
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
            // Reached only when nothing was thrown, so a case that connects and then loses data
            // fails here if the read returns normally.
            EXPECT_FALSE(c.connects) << static_cast<int>(c.fault);
            EXPECT_EQ(r.outcome, FlowOutcome::ConnectionFailed);
        } catch (const IoError& e) {
            EXPECT_TRUE(c.connects) << e.what();
            EXPECT_NE(std::string(e.what()).find("stopped sending"), std::string::npos) << e.what();
        }
        const auto s =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0)
                .count();
        // The cast drops fractions, so anything under 20 full seconds passes. The limit catches a
        // read that waits without end on a silent probe.
        EXPECT_LT(s, 20) << static_cast<int>(c.fault);
        EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous") << static_cast<int>(c.fault);
        // Checked after the exception cases too: the flow must close the port on every way out.
        EXPECT_FALSE(f.port.IsOpen());
    }
}

TEST(SerialLink, CancelSendsEscapeAndKeepsWhatArrived) {
    SerialFlow f;
    f.server.Stop();
    f.server.Probe().GenerateCampaign(1, 3000, 15, DateTime{2026, 1, 1, 0, 0, 0});
    // Slows the simulated probe down so that the cancel arrives while it is still sending.
    f.server.SetPacing(19200);
    f.server.Start();
    WriteFile(f.dir / "meas.kvo", "previous");
    int calls = 0;
    // The check is asked once per record: calls 1 to 20 let the read go on and call 21 stops it,
    // which leaves 20 records of 32 bytes in meas.tmp.
    const auto r = f.Run([&] { return ++calls > 20; });
    EXPECT_EQ(r.outcome, FlowOutcome::Cancelled);
    EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous");
    EXPECT_EQ(ReadFile(f.dir / "meas.tmp").size(), 20u * 32u);
    EXPECT_NE(f.port.written.find('\x1b'), std::string::npos);
}

// A serial read cut (the probe stops sending) or cancelled keeps what arrived; the resume
// gives, byte for byte, the dump and the data file of an uninterrupted read, from either memory.
struct ResumeFlow : SerialFlow {
    // Takes the folder as an argument so that a reference read can go elsewhere and leave the
    // interrupted files in `dir` alone. Resume has no such choice, because it needs the part kept
    // there.
    ReadAllDataResult Read(const std::filesystem::path& folder, Memory memory,
                           CancelCheck abort = {}) {
        WorkingCopy workingCopy(folder);
        ReadAllDataRequest request;
        request.memory = memory;
        return ReadAllData(probeLink, workingCopy, request, block, store, sink, abort);
    }
    ReadAllDataResult Resume(Memory memory) {
        WorkingCopy workingCopy(dir.Path());
        ReadAllDataRequest request;
        request.memory = memory;
        return ResumeReadAllData(probeLink, link, workingCopy, request, block, store, sink, {});
    }
    // A cut read of `memory` at `percent`: the error and what it leaves.
    std::string Cut(Memory memory, int percent) {
        // The fault is active for this one read only; it is cleared before returning so that the
        // following resume meets a healthy probe. An empty result means that no IoError was
        // thrown, so callers assert that the text is not empty.
        server.Stop();
        server.FrontEnd().faults = {SerialFault::StopMidMemory};
        server.FrontEnd().stopAtPercent = percent;
        server.Start();
        std::string error;
        try {
            Read(dir.Path(), memory);
        } catch (const IoError& e) {
            error = e.what();
        }
        server.Stop();
        server.FrontEnd().faults.clear();
        server.Start();
        return error;
    }
    // Two campaigns, one per memory, of 600 and 500 records of one sensor.
    void TwoMemories() {
        server.Stop();
        sim::Qpx204& probe = server.Probe();
        // The generator fills memory 0, so the campaign of 500 is made first and copied aside. The
        // second call then replaces memory 0 with 600 records, and the copy goes into memory 1
        // last.
        probe.GenerateCampaign(1, 500, 15, DateTime{2025, 11, 2, 7, 0, 0}, 2);
        auto external = probe.Memory(0);
        probe.GenerateCampaign(1, 600, 15, DateTime{2026, 1, 1, 0, 0, 0});
        probe.Memory(1) = external;
        server.Start();
    }
};

TEST(ReadResume, ACutOrCancelledReadResumedEqualsAnUninterruptedOne) {
    for (const Memory memory : {Memory::Internal, Memory::External}) {
        for (const bool cancel : {false, true}) {
            SCOPED_TRACE(std::string(memory == Memory::Internal ? "memory 0" : "memory 1") +
                         (cancel ? ", cancelled" : ", cut"));
            ResumeFlow f;
            f.TwoMemories();
            const int count = memory == Memory::Internal ? 600 : 500;
            TempDir whole;
            // The uninterrupted read goes to its own folder and serves as the reference for the
            // byte comparisons at the end.
            ASSERT_EQ(f.Read(whole.Path(), memory).outcome, FlowOutcome::Loaded);

            WriteFile(f.dir / "meas.kvo", "previous");
            // Tells the two endings apart: a cancelled read replaces this dump with what arrived,
            // while a cut read leaves it as it was and keeps its records only in meas.part.
            WriteFile(f.dir / "meas.tmp", "previous dump");
            int held = 0;
            if (cancel) {
                f.server.Stop();
                f.server.SetPacing(19200);
                f.server.Start();
                int calls = 0;
                // One call per record again: the 151st call stops the read with 150 records held.
                const auto r = f.Read(f.dir.Path(), memory, [&] { return ++calls > 150; });
                EXPECT_EQ(r.outcome, FlowOutcome::Cancelled);
                EXPECT_EQ(r.keptForResume, 150);
                held = 150;
                // The dump holds what arrived, as before; the part the same records.
                EXPECT_EQ(ReadFile(f.dir / "meas.tmp").size(), 150u * 32u);
                EXPECT_EQ(ReadFile(f.dir / "meas.part"), ReadFile(f.dir / "meas.tmp"));
                f.server.Stop();
                f.server.SetPacing(0);
                f.server.Start();
            } else {
                const std::string error = f.Cut(memory, 50);
                EXPECT_NE(error.find("stopped sending after " + std::to_string(count / 2)),
                          std::string::npos)
                    << error;
                EXPECT_NE(error.find("kept in meas.part"), std::string::npos) << error;
                held = count / 2;
                EXPECT_EQ(ReadFile(f.dir / "meas.tmp"), "previous dump");
                EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.cut"));
            }
            EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous");
            // The part is useless without its state: how many records are held, how many the probe
            // announced, from which memory and from which probe. The resume relies on these to
            // decide whether it may continue.
            const auto part = LoadPartialRead(f.dir.Path());
            ASSERT_TRUE(part.has_value());
            EXPECT_EQ(part->held, held);
            EXPECT_EQ(part->announced, count);
            EXPECT_EQ(part->memory, memory);
            EXPECT_EQ(part->probeNumber, f.server.Probe().Parameters().Field(0, 0));
            const auto& m = f.server.Probe().Memory(memory == Memory::Internal ? 0 : 1);
            // The part must be an exact prefix of the memory. Cut at 50 %, the internal read holds
            // 300 records, or 9600 bytes.
            EXPECT_EQ(ReadFile(f.dir / "meas.part"),
                      std::string(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(held * 32)));

            const auto r = f.Resume(memory);
            ASSERT_EQ(r.outcome, FlowOutcome::Loaded);
            EXPECT_EQ(f.store.Count(), static_cast<std::size_t>(count));
            EXPECT_EQ(ReadFile(f.dir / "meas.tmp"), ReadFile(whole / "meas.tmp"));
            EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), ReadFile(whole / "meas.kvo"));
            EXPECT_EQ(ReadFile(f.dir / "meas1.kvo"), "previous");
            EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.part"));
            EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.part.ini"));
            // A resume asks for whole days, so the records of the last held day come again. With
            // 300 held, that day starts at record 288 and records 288 to 299, twelve of them, are
            // sent twice. They must not appear twice in the result.
            EXPECT_GT(r.resent, 0);
            EXPECT_LE(r.resent, 96);  // one day at 15 minutes
        }
    }
}

// A resume cut in turn adds what it received to the part; the next one ends the read.
TEST(ReadResume, AResumeCutInTurnKeepsWhatItAddedAndTheNextOneEnds) {
    ResumeFlow f;
    f.TwoMemories();
    TempDir whole;
    ASSERT_EQ(f.Read(whole.Path(), Memory::Internal).outcome, FlowOutcome::Loaded);
    ASSERT_FALSE(f.Cut(Memory::Internal, 50).empty());
    f.server.Stop();
    f.server.FrontEnd().faults = {SerialFault::StopMidInterval};
    f.server.Start();
    // Held: 0..299, the last on 04/01 at 02:45; the interval from 04/01 holds 288..599 and
    // stops half-way through record 156 of its 312.
    std::string error;
    try {
        f.Resume(Memory::Internal);
    } catch (const IoError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("measurements. The 444 measurements are kept in meas.part"),
              std::string::npos)
        << error;
    const auto part = LoadPartialRead(f.dir.Path());
    ASSERT_TRUE(part.has_value());
    // The interval delivered 156 records starting at 288, and the first 12 were already held: 300
    // + 144 = 444.
    EXPECT_EQ(part->held, 444);
    const auto& m = f.server.Probe().Memory(0);
    EXPECT_EQ(ReadFile(f.dir / "meas.part"), std::string(m.begin(), m.begin() + 444 * 32));
    EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.cut"));
    // The working files of the interrupted resume must be gone; only the part and its state remain
    // for the next attempt.
    EXPECT_FALSE(std::filesystem::exists(f.dir / "meas.rest"));

    f.server.Stop();
    f.server.FrontEnd().faults.clear();
    f.server.Start();
    // Starts from the enlarged part: record 443 is from 05/01 at 14:45, so this request begins at
    // record 384, not at 288 again.
    const auto r = f.Resume(Memory::Internal);
    ASSERT_EQ(r.outcome, FlowOutcome::Loaded);
    EXPECT_EQ(ReadFile(f.dir / "meas.tmp"), ReadFile(whole / "meas.tmp"));
    EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), ReadFile(whole / "meas.kvo"));
}

// What a resume refuses, keeping the part and the data as they were.
TEST(ReadResume, RefusedForAnotherProbeAnErasedMemoryOrRecordsThatDoNotJoin) {
    // Each case gets past the checks that stop the ones before it, so each refusal text shows that
    // its own check works.
    const struct {
        const char* what;
        std::function<void(sim::Qpx204&)> change;
        const char* refusal;
    } cases[] = {
        {"another probe number", [](sim::Qpx204& p) { p.Parameters().SetField(0, 0, "9999"); },
         "not the probe"},
        {"erased, fewer records",
         [](sim::Qpx204& p) {
             // 200 records are fewer than the 600 announced when the read was cut, so the count
             // alone is enough to refuse.
             p.GenerateCampaign(1, 200, 15, DateTime{2026, 3, 1, 0, 0, 0});
         },
         "fewer measurements than it announced"},
        {"erased, a new campaign as long",
         [](sim::Qpx204& p) {
             // With 700 records the count raises no suspicion, and the probe number is unchanged.
             // Only comparing the records shows the difference, since this campaign starts five
             // minutes later.
             p.GenerateCampaign(1, 700, 15, DateTime{2026, 1, 1, 0, 5, 0}, 7);
         },
         "no longer holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResumeFlow f;
        f.TwoMemories();
        WriteFile(f.dir / "meas.kvo", "previous");
        ASSERT_FALSE(f.Cut(Memory::Internal, 50).empty());
        // Both files are saved before the resume, so the comparison afterwards also catches a
        // refusal that rewrites them.
        const std::string part = ReadFile(f.dir / "meas.part");
        const std::string state = ReadFile(f.dir / "meas.part.ini");
        f.server.Stop();
        c.change(f.server.Probe());
        f.server.Start();
        const auto r = f.Resume(Memory::Internal);
        EXPECT_EQ(r.outcome, FlowOutcome::ResumeRefused);
        EXPECT_NE(std::string(r.refusal).find(c.refusal), std::string::npos) << r.refusal;
        EXPECT_EQ(ReadFile(f.dir / "meas.part"), part);
        EXPECT_EQ(ReadFile(f.dir / "meas.part.ini"), state);
        EXPECT_EQ(ReadFile(f.dir / "meas.kvo"), "previous");
        // The cut read threw before loading anything and the refused resume adds nothing, so the
        // store is still empty.
        EXPECT_EQ(f.store.Count(), 0u);
        EXPECT_FALSE(f.port.IsOpen());
    }
    ResumeFlow f;
    const auto none = f.Resume(Memory::Internal);
    EXPECT_EQ(none.outcome, FlowOutcome::ResumeRefused);
    EXPECT_EQ(std::string(none.refusal), "There is no interrupted read to resume.");
    EXPECT_EQ(f.port.written, "");  // not even connected
}

// The figure of the benchmark: a full memory of 64-byte records every 15 minutes cut at 90 %;
// the resume sends again at most one day of records.
TEST(ReadResume, AResumeAfterACutAt90PercentSendsAtMostOneDayAgain) {
    ResumeFlow f;
    f.server.Stop();
    f.server.Probe().GenerateCampaign(3, 4000, 15, DateTime{2025, 6, 1, 0, 0, 0});
    f.server.Start();
    ASSERT_FALSE(f.Cut(Memory::Internal, 90).empty());
    const auto part = LoadPartialRead(f.dir.Path());
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->held, 3600);
    // BytesOut is a running total, so the resume's own share is the difference between two
    // readings.
    const std::size_t before = f.server.BytesOut();
    const auto r = f.Resume(Memory::Internal);
    ASSERT_EQ(r.outcome, FlowOutcome::Loaded);
    const std::size_t bytes = f.server.BytesOut() - before;
    std::printf(
        "resume after a cut at 90 %%: %d of 4000 records sent twice; %zu bytes from the "
        "probe (the parameters and 400 + %d records), a full read: %zu\n",
        r.resent, bytes, r.resent, before);
    RecordProperty("records_sent_twice", r.resent);
    // One day at 15 minutes is 96 records. Here record 3599 falls 37 days after the start, on a
    // day that begins at record 3552, so 48 records come twice. The resume needs about 448 records
    // where the cut read had sent 3600, well under the quarter required below.
    EXPECT_LE(r.resent, 96);
    EXPECT_LT(bytes, before / 4);
    EXPECT_EQ(f.store.Count(), 4000u);
}

TEST(IntervalRead, ExpectedCountEndMarkAndTwoRecords) {
    // Both days count in full: two days of 96 records make 192. Reversed dates and a period of 0
    // give 0, the latter without dividing by it.
    EXPECT_EQ(ExpectedIntervalCount(DateTime{2024, 3, 1}, DateTime{2024, 3, 2}, 15), 192);
    EXPECT_EQ(ExpectedIntervalCount(DateTime{2024, 3, 2}, DateTime{2024, 3, 1}, 15), 0);
    EXPECT_EQ(ExpectedIntervalCount(DateTime{2024, 3, 1}, DateTime{2024, 3, 1}, 0), 0);

    struct Sink : ReadingSink {
        std::string total;
        std::string waiting;
        void SetTotal(std::string_view t) override { total = t; }
        // Collects the calls in order, so the final comparison checks that waiting was switched on
        // once and then off once.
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
        // No read returns -5, so the 0 of the empty interval proves that the count was really
        // written.
        int got = -5;
        const auto outcome =
            ReadInterval(probeLink, &r.link, workingCopy, req, block, store, sink, {}, &got);
        EXPECT_EQ(got, records);
        // One day at 15 minutes holds at most 96 records. The probe does not say how many will
        // come, so the display can give only this upper limit.
        EXPECT_EQ(sink.total, "<96");
        EXPECT_EQ(sink.waiting, "on off ");  // the second picture, until the first byte
        if (records == 0) {
            EXPECT_EQ(outcome, FlowOutcome::IntervalEmpty);
            // An empty interval is not an error: the dump becomes an empty file, but the data file
            // is neither replaced nor renamed.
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
    // Without the end mark the read cannot know that the interval is complete, so it must throw
    // instead of passing off what arrived as a full result, and the earlier dump must survive.
    EXPECT_THROW(RS_ProbeReadInterval(r.link, 0, "01/03/2024", "01/03/2024", block,
                                      r.dir / "meas.tmp", sink, {}),
                 IoError);
    EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), "previous dump");
    r.port.written.clear();
    // 31 February has the right form but is no date. The dates are checked before the command goes
    // out, so the probe is not left with a half-started exchange.
    EXPECT_THROW(RS_ProbeReadInterval(r.link, 0, "31/02/2024", "01/03/2024", block,
                                      r.dir / "meas.tmp", sink, {}),
                 ConversionError);
    EXPECT_EQ(r.port.written, "");  // nothing sent
}

TEST(CommSettings, DefaultsStorageAndTheSelectionRule) {
    TempDir dir;
    const auto ini = dir / "kvo.ini";
    // The file does not exist yet, so this load returns the defaults instead of failing.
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
    // The two rules differ for the modem: commands fall to the USB link, while header reads get no
    // link at all.
    EXPECT_EQ(LinkForCommands(CommMode::Modem), LinkKind::Usb);
    EXPECT_EQ(LinkForHeaderReads(CommMode::Modem), LinkKind::None);
    EXPECT_EQ(LinkForHeaderReads(CommMode::Usb), LinkKind::Usb);
    EXPECT_TRUE(IntervalReadEnabled(CommMode::Modem));
    EXPECT_FALSE(IntervalReadEnabled(CommMode::Usb));
    WriteFile(ini, "[Communications]\r\nMode=x\r\n");
    // An unreadable mode is an error and does not fall back to the default, unlike a missing file.
    EXPECT_THROW(CommSettings::Load(ini), ConversionError);
}

}  // namespace
}  // namespace kvo

int main(int argc, char** argv) {
    // Created before the tests run because they use the real Qt serial port, and kept alive until
    // RUN_ALL_TESTS has returned. This is why the file has its own main.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
