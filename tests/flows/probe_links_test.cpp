// The probe-link factory: every simulated source answers as a probe on USB; a replay that
// cannot read its files says so before anything connects.

#include "probes/probe_links.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "flows/probe_commands.h"
#include "sim/qpx204.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

TEST(ProbeLinkFactory, SimulatedSourcesAnswerAsAProbeOnUsb) {
    for (ProbeSource source : {ProbeSource::Simulated, ProbeSource::Demo}) {
        test::TempDir dir;
        FakeLinkClock clock;
        ProbeLinkOptions options;
        options.source = source;
        options.workingDirectory = dir.Path();
        const auto links = OpenProbeLinks(options, clock);
        ASSERT_NE(links->SimulatedProbe(), nullptr);
        EXPECT_EQ(links->mode, CommMode::Usb);
        ProbeInfo info;
        ParameterBlock block;
        ASSERT_EQ(ReadProbeInfo(links->ForCommands(), info, block), FlowOutcome::Done);
        EXPECT_EQ(info.parameters.internalCount, 4 * 24 * 21);
        EXPECT_EQ(block.SensorCount(), 3);
        EXPECT_TRUE(links->SerialErrorText().empty());
    }
}

TEST(ProbeLinkFactory, AReplayWithoutItsFilesIsRefused) {
    test::TempDir dir;
    FakeLinkClock clock;
    ProbeLinkOptions options;
    options.source = ProbeSource::Replay;
    options.replayParameters = dir / "missing.par";
    options.replayDump = dir / "missing.bin";
    EXPECT_THROW(OpenProbeLinks(options, clock), IoError);
    ParameterBlock block;
    block.SetField(0, master_field::kNSlaves, "1");
    block.SaveParameterFile(dir / "p.par");
    options.replayParameters = dir / "p.par";
    EXPECT_THROW(OpenProbeLinks(options, clock), IoError);  // the dump is still missing
}

}  // namespace
}  // namespace kvo
