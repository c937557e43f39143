// The TERN3's flows on the simulated TERN3 and a fake clock: "Lecture" into meas.tmp and
// data.txt, "Ecrire", "Initialiser" with its read-back check, and the HT calibration sweep.

#include "flows/tern3_flows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "common/errors.h"
#include "data/tern3_data_file.h"
#include "flows/tern3_calibration.h"
#include "flows/tern3_settings.h"
#include "probes/tern3_links.h"
#include "sim/sim_usb_device.h"
#include "sim/tern3.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using sim::UsbFault;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace req = tern3::usb_request;

// Drives the TERN3 flows and the calibration sweep end to end on a simulated probe, and checks one
// run from three sides: the outcome returned, the log of USB requests the device received, and the
// simulator's state afterwards. Each Rig opens its own links on its own temporary folder and fake
// clock, so nothing carries over from one scoped case to the next. Faults are set on the device
// once the links exist and before the flow starts. Because waiting happens on the fake clock, a
// sweep of hours ends within seconds of real time.
struct Rig {
    explicit Rig(int records = 20) {
        Tern3LinkOptions o;
        o.source = Tern3Source::Simulated;
        o.workingDirectory = dir.Path();
        o.simulatedRecords = records;
        links = OpenTern3Links(o, clock);
    }
    // The order of these members matters: links is built on the folder and the clock and, being
    // declared last, is destroyed before them.
    TempDir dir;
    FakeLinkClock clock;
    std::unique_ptr<Tern3Links> links;
    tern3::UsbProbe& Probe() { return links->Probe(); }
    sim::Tern3& Sim() { return *links->SimulatedProbe(); }
    sim::SimUsbDevice& Device() { return *links->SimulatedDevice(); }
    // A mutable reference, so that a test can clear the log and look at the requests of one flow
    // alone.
    std::vector<std::uint8_t>& Requests() { return Device().requests; }
    // True only when the host side is closed and the last request sent was the disconnect. The
    // empty check comes first because back() on an empty vector is undefined.
    bool Disconnected() {
        return !links->Link().IsOpen() && !Requests().empty() &&
               Requests().back() == req::kDisconnect;
    }
};

struct StatusLog {
    std::vector<std::string> lines;
    // The callback captures this, so the log must outlive the observer and stay where it is. Each
    // line is copied into a string because the view may not last beyond the call.
    SetupObserver Observer() {
        SetupObserver o;
        o.status = [this](std::string_view s) { lines.emplace_back(s); };
        return o;
    }
};

// Counts line ends, so a last line without one would not be counted.
std::size_t CountLines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Tern3Flows, LectureReadsTheValuesTheMemoryAndConvertsIt) {
    Rig r(20);
    ReadingSink sink;
    const auto result = ReadTern3(r.Probe(), {r.dir.Path(), '.', true}, sink);
    ASSERT_EQ(result.outcome, FlowOutcome::Loaded);
    EXPECT_EQ(result.count, 20);
    // The whole log is compared, so an extra, missing or reordered request fails the test.
    EXPECT_EQ(r.Requests(),
              (std::vector<std::uint8_t>{req::kIdentification, req::kReadVersion, req::kReadNumMeas,
                                         req::kReadHeader, req::kReadPeriod, req::kReadCycle,
                                         req::kReadMemory, req::kDisconnect}));
    EXPECT_TRUE(r.Disconnected());
    EXPECT_EQ(r.Probe().Values().header, r.Sim().Header());
    EXPECT_EQ(r.Probe().Values().period, 900u);
    EXPECT_EQ(r.Probe().Values().cycles, 1);
    // 64 bytes a record: 20 records make exactly 1280 bytes.
    EXPECT_EQ(ReadFile(r.dir / "meas.tmp").size(), 20u * 64);
    const std::string data = ReadFile(r.dir / "data.txt");
    EXPECT_EQ(result.dataFile, r.dir / "data.txt");
    EXPECT_EQ(result.conversion.records, 20u);
    // One title line and 20 records, each with its line end.
    EXPECT_EQ(CountLines(data), 21u);
    EXPECT_EQ(data.substr(0, data.find("\r\n")), tern3data::TitleLine());
    // The campaign starts at noon on 23/11/2026, a quarter-hour apart.
    EXPECT_NE(data.find("\r\n1\t23/11/26 12:00:00\t900\t1\t"), std::string::npos);
    // Record 20 lies 19 periods after the first: 19 * 900 s = 17100 s, or 4 h 45 min after noon.
    EXPECT_NE(data.find("\r\n20\t23/11/26 16:45:00\t900\t1\t"), std::string::npos);
}

TEST(Tern3Flows, LectureEndings) {
    {
        // An empty memory: no memory read, no file.
        Rig r(0);
        ReadingSink sink;
        EXPECT_EQ(ReadTern3(r.Probe(), {r.dir.Path()}, sink).outcome, FlowOutcome::MemoryEmpty);
        EXPECT_EQ(std::count(r.Requests().begin(), r.Requests().end(), req::kReadMemory), 0);
        EXPECT_TRUE(r.Disconnected());
        EXPECT_FALSE(std::filesystem::exists(r.dir / "data.txt"));
    }
    {
        Rig r;
        r.Device().faults = {UsbFault::NoDevice};
        ReadingSink sink;
        EXPECT_EQ(ReadTern3(r.Probe(), {r.dir.Path()}, sink).outcome,
                  FlowOutcome::ConnectionFailed);
        EXPECT_EQ(OutcomeMessage(FlowOutcome::ConnectionFailed, ProbeModel::Tern3),
                  "Echec de connexion !");
    }
    {
        // Cancelled in the middle: the old files stay, the probe is let go.
        Rig r(3000);
        // Known contents show that the old files were left untouched, not merely that files of
        // these names exist.
        WriteFile(r.dir / "meas.tmp", "old dump");
        WriteFile(r.dir / "data.txt", "old data");
        r.Device().faults = {UsbFault::Slow};
        ReadingSink sink;
        int polls = 0;
        // The request turns true at the sixth poll. The 3000 records and the slow device keep the
        // transfer going long enough to get there.
        const auto result = ReadTern3(r.Probe(), {r.dir.Path()}, sink, [&] { return ++polls > 5; });
        EXPECT_EQ(result.outcome, FlowOutcome::Cancelled);
        EXPECT_EQ(ReadFile(r.dir / "meas.tmp"), "old dump");
        EXPECT_EQ(ReadFile(r.dir / "data.txt"), "old data");
        EXPECT_TRUE(r.Disconnected());
    }
    {
        // The probe sends fewer records than it announced: an error, still disconnected.
        Rig r(50);
        r.Device().faults = {UsbFault::ShortStream};
        ReadingSink sink;
        // The error leaves by exception, so the disconnect checked next must also happen on that
        // path.
        EXPECT_THROW(ReadTern3(r.Probe(), {r.dir.Path()}, sink), IoError);
        EXPECT_TRUE(r.Disconnected());
        EXPECT_FALSE(std::filesystem::exists(r.dir / "data.txt"));
    }
}

TEST(Tern3Flows, EcrireWritesHeaderPeriodAndCycles) {
    Rig r;
    auto& v = r.Probe().Values();
    // One value everywhere but in field 1, so that fields written in the wrong place would show.
    v.header.fill("x");
    v.header[1] = "T3-777";
    v.period = 1800;
    v.cycles = 6;
    StatusLog log;
    EXPECT_EQ(WriteTern3Parameters(r.Probe(), log.Observer()), FlowOutcome::Done);
    EXPECT_EQ(r.Sim().Header(), v.header);
    EXPECT_EQ(r.Sim().Period(), 1800u);
    EXPECT_EQ(r.Sim().Cycles(), 6);
    // The erase is announced before the send. \xE8 is the accented e as a single byte, not UTF-8.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Effacement des param\xE8tres...",
                                                   "Envoi des param\xE8tres..."}));
    EXPECT_TRUE(r.Disconnected());
    EXPECT_EQ(r.Sim().Count(), 20);  // the memory is not the business of a write

    // An erase the probe never confirms: nothing written.
    Rig slow;
    // A minute on the fake clock is longer than the flow waits for the erase, so it gives up
    // before it writes the header.
    slow.Sim().eraseHeaderMs = 60000;
    slow.Probe().Values().header.fill("y");
    EXPECT_EQ(WriteTern3Parameters(slow.Probe()), FlowOutcome::CommunicationFailure);
    EXPECT_EQ(std::count(slow.Requests().begin(), slow.Requests().end(), req::kWriteHeader), 0);
    EXPECT_TRUE(slow.Disconnected());
}

TEST(Tern3Flows, InitialiserErasesTheMemoryOnlyWhenTheHeaderComesBackEqual) {
    {
        Rig r;
        // Fills Values() from the probe first, so that only the entries edited below differ from
        // what it holds.
        ASSERT_EQ(ReadTern3Parameters(r.Probe()), FlowOutcome::Done);
        r.Probe().Values().header[2] = "09:15";
        r.Probe().Values().period = 600;
        // Drops the requests of the read above; q[0] below is then the first request of the
        // initialization.
        r.Requests().clear();
        StatusLog log;
        const auto result = InitializeTern3(r.Probe(), log.Observer());
        EXPECT_EQ(result.outcome, FlowOutcome::Initialized);
        EXPECT_EQ(result.DifferenceText(), "");
        EXPECT_EQ(r.Sim().Count(), 0);
        EXPECT_EQ(r.Sim().Header()[2], "09:15");
        EXPECT_EQ(r.Sim().Period(), 600u);
        EXPECT_FALSE(r.Sim().Counting());
        EXPECT_EQ(log.lines.back(), "Effacement de la m\xE9moire...");
        EXPECT_TRUE(r.Disconnected());
        // Stop first; the erase of the memory after the check, in a bracket of its own.
        const auto& q = r.Requests();
        ASSERT_GE(q.size(), 2u);
        EXPECT_EQ(q[0], req::kIdentification);
        EXPECT_EQ(q[1], req::kStop);
        const auto readBack = std::find(q.begin(), q.end(), req::kReadHeader);
        const auto erase = std::find(q.begin(), q.end(), req::kDeleteMemory);
        // Must be fatal: the lines below step past readBack and count from it up to erase, which
        // is a valid range only in this order.
        ASSERT_LT(readBack, erase);
        // The first bracket closes right after the read-back. One new identification before the
        // erase and two disconnects in all show that the erase has its own connection.
        EXPECT_EQ(*(readBack + 1), req::kDisconnect);
        EXPECT_EQ(std::count(readBack, erase, req::kIdentification), 1);
        EXPECT_EQ(std::count(q.begin(), q.end(), req::kDisconnect), 2);
    }
    {
        // A ";" in a value: the probe keeps only what comes before it.
        Rig r;
        ASSERT_EQ(ReadTern3Parameters(r.Probe()), FlowOutcome::Done);
        r.Probe().Values().header[21] = "30;5";
        const auto result = InitializeTern3(r.Probe());
        EXPECT_EQ(result.outcome, FlowOutcome::InitializationFailed);
        // The index of the first field that differs, counted from 0 as in header[21].
        ASSERT_EQ(result.field, 21);
        EXPECT_EQ(result.DifferenceText(), "Field 21: sent \"30;5\", read back \"30\"");
        // All 20 records are still there: a failed check must never cost the user the
        // measurements.
        EXPECT_EQ(r.Sim().Count(), 20);
        EXPECT_EQ(std::count(r.Requests().begin(), r.Requests().end(), req::kDeleteMemory), 0);
        EXPECT_TRUE(r.Disconnected());
        EXPECT_EQ(OutcomeMessage(result.outcome, ProbeModel::Tern3), "Erreur d'initialization");
    }
}

TEST(Tern3Flows, ParameterSetInTheSettingsFile) {
    // Missing entries read as their defaults.
    tern3::ProbeValues v;
    // The text has no [Header] section at all, so every entry takes its default.
    LoadTern3Parameters(IniDocument::Parse("[Config]\r\nLangue=English\r\n"), v);
    EXPECT_EQ(v.header[0], "0");
    EXPECT_EQ(v.header[63], "0");
    EXPECT_EQ(v.period, 3600u);
    EXPECT_EQ(v.cycles, 1);

    v.header[0] = "3";
    v.header[21] = "45";
    v.header[63] = "\xE9t\xE9";
    v.period = 900;
    v.cycles = 4;
    IniDocument ini = IniDocument::Parse("[Config]\r\nLangue=Francais\r\n");
    StoreTern3Parameters(ini, v);
    const std::string text = ini.Serialize();
    EXPECT_NE(text.find("[Header]\r\n1=3\r\n"), std::string::npos);
    // The keys count from 1: header[21] is stored as 22, while the difference text of an
    // initialization calls the same field 21.
    EXPECT_NE(text.find("\r\n22=45\r\n"), std::string::npos);
    // The accented bytes go through unchanged, and Period and Cycles follow directly after the
    // last field.
    EXPECT_NE(text.find("\r\n64=\xE9t\xE9\r\nPeriod=900\r\nCycles=4\r\n"), std::string::npos);
    // Storing the parameters leaves the other sections of the settings file alone.
    EXPECT_NE(text.find("Langue=Francais"), std::string::npos);
    tern3::ProbeValues back;
    LoadTern3Parameters(IniDocument::Parse(text), back);
    EXPECT_EQ(back.header, v.header);
    EXPECT_EQ(back.period, 900u);
    EXPECT_EQ(back.cycles, 4);

    // Refused values: a period that is no number or is zero, and cycles just above 255 or below 0.
    for (const char* bad : {"[Header]\nPeriod=abc\n", "[Header]\nPeriod=0\n",
                            "[Header]\nCycles=256\n", "[Header]\nCycles=-1\n"}) {
        tern3::ProbeValues keep;
        // A marker that shows a half-done load. The two Cycles texts hold no Period, so a loader
        // that assigned the period before checking the cycles would leave the default 3600 here.
        keep.period = 7;
        EXPECT_THROW(LoadTern3Parameters(IniDocument::Parse(bad), keep), ConversionError) << bad;
        EXPECT_EQ(keep.period, 7u) << bad;
    }
}

// ---- The calibration ---------------------------------------------------------------------

TEST(Tern3Calibration, SetPoints) {
    // The end voltage is a set point when the steps land on it.
    EXPECT_EQ(CalibrationVoltages(500, 1500, 200),
              (std::vector<int>{500, 700, 900, 1100, 1300, 1500}));
    // When they do not, the sweep stops short: 1300 + 200 is past 1400, so 1300 is the last and
    // 1400 is not added.
    EXPECT_EQ(CalibrationVoltages(500, 1400, 200), (std::vector<int>{500, 700, 900, 1100, 1300}));
    EXPECT_EQ(CalibrationVoltages(1000, 1000, 10), (std::vector<int>{1000}));
    // A reversed range or a zero step gives no set points; a zero step could never reach the end.
    EXPECT_TRUE(CalibrationVoltages(1000, 900, 10).empty());
    EXPECT_TRUE(CalibrationVoltages(500, 900, 0).empty());
}

TEST(Tern3Calibration, ASweepOfHoursRunsAtOnceAndShowsThePlateau) {
    Rig r;
    CalibrationSweep sweep(r.Probe(), r.clock);
    CalibrationSettings s;
    s.fromV = 500;
    s.toV = 1900;
    s.stepV = 100;
    s.settlingSeconds = 60;
    s.countingSeconds = 600;
    const auto wallStart = std::chrono::steady_clock::now();
    const std::int64_t start = r.clock.NowMs();
    ASSERT_EQ(sweep.Start(s), CalibrationSweep::StartResult::Started);
    // Start itself switches the LEDs and applies the first voltage, before any poll.
    EXPECT_EQ(r.Sim().Leds(), tern3::kLedsCounting);
    EXPECT_EQ(r.Sim().HighVoltage(), 500);
    std::vector<CalibrationPoint> seen;
    sweep.RunToEnd([&](const CalibrationPoint& p) { seen.push_back(p); });
    EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(5));
    EXPECT_EQ(sweep.GetState(), CalibrationSweep::State::Finished);
    // (1900 - 500) / 100 + 1 = 15, both ends included.
    ASSERT_EQ(sweep.Points().size(), 15u);
    EXPECT_EQ(seen, sweep.Points());
    // 15 steps of 11 minutes on the probe's clock, give or take the commands' pauses.
    EXPECT_GE(r.clock.NowMs() - start, 15 * 660'000);
    EXPECT_LT(r.clock.NowMs() - start, 15 * 660'000 + 60'000);
    EXPECT_EQ(r.Sim().Leds(), tern3::kLedsIdle);
    EXPECT_TRUE(r.Disconnected());
    // Finds the counts measured at a voltage, as a double so that the ratios below are not integer
    // divisions. A voltage missing from the sweep is reported as a failure and read as 0.
    const auto at = [&](int volts) {
        for (const auto& p : sweep.Points())
            if (p.volts == volts) return static_cast<double>(p.counts);
        ADD_FAILURE() << volts;
        return 0.0;
    };
    EXPECT_EQ(at(500), 0);  // below the threshold
    // The plateau: about 20 counts a second for 600 s, rising slowly.
    for (int v : {1100, 1200, 1300, 1400, 1500}) {
        // The expected count is the simulator's rate at v times 600 s, written as 12000 scaled by
        // Rate(v) / 20. The tolerance of 600 is 5 % of 12000.
        EXPECT_NEAR(at(v), 12000 * r.Sim().curve.Rate(v) / 20.0, 600) << v;
        EXPECT_NEAR(at(v) / at(1200), 1.0, 0.08) << v;
    }
    EXPECT_LT(at(800), at(1200) * 0.8);
    EXPECT_GT(at(1900), at(1500) * 1.5);  // the discharges past the plateau
}

TEST(Tern3Calibration, StartRefusalsAndStop) {
    // Shared by the blocks below, which change only the voltages. The 60 s of counting return as
    // "1 mn" in the results text.
    CalibrationSettings s;
    s.settlingSeconds = 10;
    s.countingSeconds = 60;
    {
        Rig r;
        CalibrationSweep sweep(r.Probe(), r.clock);
        // CalibrationVoltages accepts equal ends as a single point, but Start refuses them, and
        // does so before any high voltage is written.
        s.fromV = s.toV = 1000;
        EXPECT_EQ(sweep.Start(s), CalibrationSweep::StartResult::RangeInvalid);
        EXPECT_TRUE(r.Disconnected());
        EXPECT_EQ(std::count(r.Requests().begin(), r.Requests().end(), req::kWriteHT), 0);
    }
    {
        // Without a settling time of its own, the header's field 21 must be whole seconds.
        Rig r;
        r.Sim().Header()[tern3::kSettlingField] = "2.5";
        CalibrationSweep sweep(r.Probe(), r.clock);
        CalibrationSettings fromHeader = s;
        fromHeader.fromV = 500, fromHeader.toV = 700, fromHeader.stepV = 100;
        // With no value here, Start takes the settling time from the probe's header.
        fromHeader.settlingSeconds.reset();
        EXPECT_EQ(sweep.Start(fromHeader), CalibrationSweep::StartResult::SettlingInvalid);
        EXPECT_EQ(sweep.SettlingText(), "2.5");
        EXPECT_TRUE(r.Disconnected());
        r.Sim().Header()[tern3::kSettlingField] = "45";
        // A refused start leaves the sweep usable: the same object starts once the header is
        // corrected.
        ASSERT_EQ(sweep.Start(fromHeader), CalibrationSweep::StartResult::Started);
        EXPECT_EQ(sweep.SettlingSeconds(), 45);
        // The clock has not moved since Start, so the whole settling time is left: 45 s.
        EXPECT_EQ(sweep.MsLeft(), 45'000);
    }
    {
        Rig r;
        r.Device().faults = {UsbFault::NoDevice};
        CalibrationSweep sweep(r.Probe(), r.clock);
        s.fromV = 500, s.toV = 1500, s.stepV = 200;
        EXPECT_EQ(sweep.Start(s), CalibrationSweep::StartResult::ConnectionFailed);
        EXPECT_FALSE(sweep.Running());
    }
    {
        // Stopped after two of six points: those stay; LEDs idle, let go.
        Rig r;
        CalibrationSweep sweep(r.Probe(), r.clock);
        s.fromV = 500, s.toV = 1500, s.stepV = 200;
        ASSERT_EQ(sweep.Start(s), CalibrationSweep::StartResult::Started);
        // Each point takes 10 s of settling and 60 s of counting, so the loop needs at least 140
        // polls of one second.
        while (sweep.Points().size() < 2) {
            r.clock.Advance(1000);
            sweep.Poll();
        }
        // Recording the second point has already moved the probe on to the third voltage, 500 + 2
        // * 200.
        EXPECT_EQ(sweep.CurrentVolts(), 900);
        EXPECT_EQ(r.Sim().HighVoltage(), 900);
        sweep.Stop();
        EXPECT_EQ(sweep.GetState(), CalibrationSweep::State::Stopped);
        EXPECT_EQ(r.Sim().Leds(), tern3::kLedsIdle);
        EXPECT_TRUE(r.Disconnected());
        // An hour later, far beyond the end of the third point, a poll must add nothing to a
        // stopped sweep.
        r.clock.Advance(3'600'000);
        sweep.Poll();
        EXPECT_EQ(sweep.Points().size(), 2u);

        const std::string text = CalibrationResultsText(s, sweep.Points(), {2026, 12, 14, 9, 5, 0});
        // The literal is split after \xE9 because the next letter, e, is a hexadecimal digit and
        // would otherwise be read as part of the escape.
        const std::string head =
            "TERN3 - R\xE9sultats d'Etalonnage Haute-Tension 14/12/26 09:05\r\n"
            "Variation de 500 V \xE0 1500 V par pas de 200 V\r\n"
            "Dur\xE9"
            "e de comptage : 1 mn\r\n\r\nHT (V)\tComptage\r\n";
        EXPECT_EQ(text.substr(0, head.size()), head);
        // The rows follow the settings, not the points: the four set points never measured are
        // listed with a count of 0.
        EXPECT_EQ(text.substr(head.size()), "500\t" + std::to_string(sweep.Points()[0].counts) +
                                                "\r\n700\t" +
                                                std::to_string(sweep.Points()[1].counts) +
                                                "\r\n900\t0\r\n1100\t0\r\n1300\t0\r\n1500\t0\r\n");
    }
}

TEST(Tern3Calibration, ACancelRequestStopsTheRunBetweenSlices) {
    Rig r;
    CalibrationSweep sweep(r.Probe(), r.clock);
    CalibrationSettings s;
    s.settlingSeconds = 30;
    s.countingSeconds = 3600;
    ASSERT_EQ(sweep.Start(s), CalibrationSweep::StartResult::Started);
    const std::int64_t start = r.clock.NowMs();
    // Asked to stop five minutes into the first counting hour.
    sweep.RunToEnd(
        {}, [&] { return r.clock.NowMs() - start >= 330'000; }, 1000);
    EXPECT_EQ(sweep.GetState(), CalibrationSweep::State::Stopped);
    // The counting that was cut short is dropped rather than recorded as a low point.
    EXPECT_TRUE(sweep.Points().empty());
    EXPECT_LT(r.clock.NowMs() - start, 332'000);
    EXPECT_EQ(r.Sim().Leds(), tern3::kLedsIdle);
    EXPECT_TRUE(r.Disconnected());
}

TEST(Tern3Calibration, ResultsFileFollowsTheSettings) {
    const std::vector<CalibrationPoint> points = {{500, 1}, {700, 2}, {900, 3}};
    // The expected rows come from the range and step alone, as in CalibrationVoltages: 500 to 600
    // by 200 gives one row, although three points are passed in.
    const struct {
        int from, to, step, counting;
        std::size_t dataLines;
        const char* duration;
    } cases[] = {
        {500, 1500, 200, 60, 6, "1 mn"},
        {500, 1400, 200, 90, 5, "1.5 mn"},
        {500, 600, 200, 600, 1, "10 mn"},
    };
    for (const auto& c : cases) {
        CalibrationSettings s;
        s.fromV = c.from, s.toV = c.to, s.stepV = c.step, s.countingSeconds = c.counting;
        const std::string text = CalibrationResultsText(s, points, {2026, 1, 2, 3, 4, 5});
        // The 5 fixed lines are the title, the range, the duration, a blank line and the column
        // heads.
        EXPECT_EQ(CountLines(text), 5 + c.dataLines) << c.to;
        EXPECT_NE(text.find(c.duration), std::string::npos) << c.duration;
        EXPECT_NE(text.find("HT (V)\tComptage\r\n500\t1\r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace kvo
