// The bracket every probe flow runs in: connect, the kind check, and a disconnect on every
// way out; and the commands built on it.

#include "flows/probe_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "common/errors.h"
#include "flows/interval_read.h"
#include "flows/probe_bracket.h"
#include "flows/read_all_data.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

// A link that records what the flows asked of it and fails where told to.
class ScriptedLink : public ProbeLink {
  public:
    // The defaults describe a probe that connects, is no memory reader and fails nowhere, so each
    // test sets just the fields its case needs.
    bool connects = true;
    ProbeKind kind = ProbeKind::Probe;
    bool parametersArrive = true;
    bool throwOnKind = false;
    bool throwOnStop = false;
    // ReadParameters stores this value while ReadCounter answers a fixed 7. The two differ so that
    // a test can tell which call filled which counter.
    int counter = 40;
    // The trace of the calls, in order. Each override appends one word and a space, so a single
    // string comparison checks both order and repetition, and an expected trace must end with a
    // space.
    std::string calls;

    // The comma operator logs first and then yields the flag, so a refused connection is in the
    // trace too.
    bool Connect() override { return log("connect "), connects; }
    bool Disconnect() override { return log("disconnect "), true; }
    void Release() override { log("release "); }
    ProbeKind ReadKind() override {
        log("kind ");
        // Thrown after the log, so the trace shows the call that failed as well as what the flow
        // did next.
        if (throwOnKind) throw IoError("kind");
        return kind;
    }
    bool ReadParameters(Memory memory, bool, ProbeParameters& out, ParameterBlock&,
                        const ProgressCallback&) override {
        log("parameters ");
        // Written even when `parametersArrive` is false: the return value alone tells the flow
        // that the block did not arrive.
        out.Counter(memory) = counter;
        return parametersArrive;
    }
    bool ReadMemory(Memory, int, int, const std::filesystem::path&, const std::filesystem::path&,
                    ReadingSink&, const CancelCheck&) override {
        return log("memory "), true;
    }
    std::optional<int> ReadCounter(Memory) override { return log("counter "), 7; }
    DateTime ReadClock() override { return log("clock "), DateTime{2026, 2, 3, 4, 5, 6}; }
    void Stop() override {
        log("stop ");
        if (throwOnStop) throw IoError("stop");
    }
    void WriteClock(const DateTime&) override { log("write-clock "); }
    void Start() override { log("start "); }
    bool DeleteHeader() override { return log("delete-header "), true; }
    void WriteHeader(const ParameterBlock&, const ProgressCallback&) override {
        log("write-header ");
    }
    bool ReadHeader(ProbeParameters&, ParameterBlock&, const ProgressCallback&) override {
        return log("read-header "), true;
    }
    bool DeleteMemory() override { return log("delete-memory "), true; }

  private:
    void log(const char* what) { calls += what; }
};

// Each row is one way out of StopProbe. A refused connection ends with a release; once connected,
// the trace must end with a disconnect, whether the flow returned or threw.
TEST(ProbeBracket, EveryWayOutDisconnectsOrReleases) {
    const struct {
        const char* name;
        bool connects;
        ProbeKind kind;
        bool throwOnKind;
        bool throwOnStop;
        FlowOutcome outcome;  // Done where it throws
        const char* calls;
    } cases[] = {
        {"stopped", true, ProbeKind::Probe, false, false, FlowOutcome::Done,
         "connect kind stop disconnect "},
        {"no connection", false, ProbeKind::Probe, false, false, FlowOutcome::ConnectionFailed,
         "connect release "},
        {"memory reader", true, ProbeKind::MemoryReader, false, false, FlowOutcome::MemoryReader,
         "connect kind disconnect "},
        {"kind fails", true, ProbeKind::Probe, true, false, FlowOutcome::Done,
         "connect kind disconnect "},
        {"stop fails", true, ProbeKind::Probe, false, true, FlowOutcome::Done,
         "connect kind stop disconnect "},
    };
    for (const auto& c : cases) {
        // A fresh link for each row, so its trace starts empty.
        ScriptedLink link;
        link.connects = c.connects;
        link.kind = c.kind;
        link.throwOnKind = c.throwOnKind;
        link.throwOnStop = c.throwOnStop;
        // The exception must reach the caller as IoError. The row's outcome is not compared here,
        // and the trace is checked below for both branches.
        if (c.throwOnKind || c.throwOnStop) {
            EXPECT_THROW(StopProbe(link), IoError) << c.name;
        } else {
            EXPECT_EQ(StopProbe(link), c.outcome) << c.name;
        }
        EXPECT_EQ(link.calls, c.calls) << c.name;
    }
}

TEST(ProbeBracket, TheExternalMemoryIsReadWithoutAKindCheck) {
    test::TempDir dir;
    ScriptedLink link;
    link.kind = ProbeKind::MemoryReader;
    ParameterBlock block;
    // The internal memory goes through the kind check, so a memory reader is turned away.
    EXPECT_EQ(PrepareIntervalRead(link, Memory::Internal, true, block).outcome,
              FlowOutcome::MemoryReader);
    // Emptied so that the next comparison holds the external read's calls alone.
    link.calls.clear();
    // The link still says it is a memory reader. The external read succeeds all the same, and no
    // "kind" appears in its trace.
    const IntervalStart start = PrepareIntervalRead(link, Memory::External, true, block);
    EXPECT_EQ(start.outcome, FlowOutcome::Done);
    // 40 comes with the parameter block. The separate counter call would have given 7.
    EXPECT_EQ(start.counter, 40);
    EXPECT_EQ(link.calls, "connect parameters disconnect ");
    // A parameter block that does not arrive is an error, and the probe is let go.
    link.calls.clear();
    link.parametersArrive = false;
    WorkingCopy workingCopy(dir.Path());
    MeasurementStore store;
    ReadingSink sink;
    // The trace below has no "memory": the flow throws before it asks for any measurement.
    EXPECT_THROW(ReadAllData(link, workingCopy, ReadAllDataRequest{Memory::External, true}, block,
                             store, sink, {}),
                 IoError);
    EXPECT_EQ(link.calls, "connect parameters disconnect ");
}

TEST(ProbeInfo, ClockVersionAndBothCounters) {
    ScriptedLink link;
    ProbeInfo info;
    ParameterBlock block;
    ASSERT_EQ(ReadProbeInfo(link, info, block), FlowOutcome::Done);
    // The internal count arrives with the parameters (40), the external one from the counter call
    // after them (7). The order is pinned because the whole trace is compared.
    EXPECT_EQ(link.calls, "connect kind clock parameters counter disconnect ");
    EXPECT_EQ(info.parameters.internalCount, 40);
    EXPECT_EQ(info.parameters.externalCount, 7);
    EXPECT_EQ(info.clock.year, 2026);
    ScriptedLink reader;
    reader.kind = ProbeKind::MemoryReader;
    EXPECT_EQ(ReadProbeInfo(reader, info, block), FlowOutcome::MemoryReader);
    EXPECT_EQ(OutcomeMessage(FlowOutcome::MemoryReader), "Memory Reader Detected. Cannot Proceed.");
}

TEST(IntervalRead, StartDateFromTheLaunchDate) {
    struct Case {
        const char* launch;
        const char* start;
    };
    // A two-digit year gets 20 in front, outer spaces are dropped, and day and month are padded to
    // two digits. An empty result means no usable date: 2025 has no 29 February, dashes are not
    // accepted, and a one-digit year is refused.
    for (const Case& c : {Case{"14/12/26", "14/12/2026"}, Case{"01/03/2024", "01/03/2024"},
                          Case{" 5/1/26 ", "05/01/2026"}, Case{"29/02/25", ""}, Case{"", ""},
                          Case{"14-12-26", ""}, Case{"14/12/6", ""}}) {
        EXPECT_EQ(IntervalStartText(c.launch), c.start) << c.launch;
    }
}

}  // namespace
}  // namespace kvo
