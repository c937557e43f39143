// Runs the real kvo-cli binary against the built-in simulated probe: read, probe info, stop.

#include <gtest/gtest.h>

#include "data/data_file.h"
#include "tests/cli/cli_run.h"
#include "tests/support/data_files.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::CliRun;
using test::Q;
using test::ReadFile;
using test::RunCli;
using test::TempDir;
using test::TwoSensorBlock;
using test::WriteFile;

// Sends one dump along two paths, through the simulated probe with read and straight through
// dump2kvo, and expects identical files. A difference in either path breaks the equality.
TEST(KvoCliProbe, AReplayReadsBackAsTheDumpConverts) {
    TempDir dir;
    ParameterBlock block = test::SampleBlock(2);
    block.SaveParameterFile(dir / "p.par");
    std::string dump;
    for (int r = 0; r < 120; ++r) {
        // A record is these 16 values and then 16 bytes for each of the two sensors, 48 bytes in
        // all. With 120 records r fits in one byte, and 1 + r % 28 runs from 1 to 28, then starts
        // again at 1.
        const int v[16] = {0, r, 1 + r % 28, 3, 26, r % 24, 0, 0, 170, 0, 1, 0, 0, 0, 0, 0};
        for (int x : v) dump += static_cast<char>(x);
        // The sensor bytes vary with record, sensor and position, so swapped or shifted data would
        // show. For r = 119, s = 1, k = 15 the sum is 851, stored as 83.
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 16; ++k) dump += static_cast<char>((r * 7 + s * 3 + k) % 256);
    }
    WriteFile(dir / "d.bin", dump);
    // The read works in a folder of its own, apart from the inputs and the expected file.
    std::filesystem::create_directory(dir / "work");
    CliRun r = RunCli("read --usb --workdir " + Q(dir / "work") + " --sim-params " +
                          Q(dir / "p.par") + " --sim-dump " + Q(dir / "d.bin"),
                      dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("120 measurements"), std::string::npos) << r.out;
    r = RunCli("dump2kvo --params " + Q(dir / "p.par") + " --dump " + Q(dir / "d.bin") + " --out " +
                   Q(dir / "expected.kvo"),
               dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "work" / "meas.kvo"), ReadFile(dir / "expected.kvo"));
}

// Read the parameters into a file, write it back, initialize from it; a field read back
// changed fails without erasing; no terminal and no --yes changes nothing.
TEST(KvoCliProbe, ParametersAndInitialization) {
    TempDir dir;
    // Every RunCli call is a separate process, so p.par is what hands the parameters from one step
    // to the next.
    const std::string sim = " --usb --sim --workdir " + Q(dir.Path());
    CliRun r = RunCli("probe params read" + sim + " --out " + Q(dir / "p.par"), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Internal memory: 2016"), std::string::npos) << r.out;
    ParameterBlock block;
    block.LoadParameterFile(dir / "p.par");
    EXPECT_EQ(block.Field(0, master_field::kPeriod), "15");
    block.SetField(0, master_field::kPeriod, "10");
    block.SaveParameterFile(dir / "p.par");

    r = RunCli("probe params write" + sim + " " + Q(dir / "p.par"), dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = RunCli("probe init" + sim + " --clock system --yes " + Q(dir / "p.par"), dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Initialization successful.\n");
    // The fault changes the value read back, so the 10 just sent returns as "10?" and the
    // initialization must fail, naming the field and both values.
    r = RunCli("probe init" + sim +
                   " --sim-fault readback-differs --clock '01/02/27 10:00' --yes " +
                   Q(dir / "p.par"),
               dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Initialization failed. PERIOD: sent \"10\", read back \"10?\"\n");
    // Without --yes a confirmation is needed, and /dev/null cannot give one. The period shown, 10
    // mn, is the one edited into p.par above, which proves that the summary is built from the
    // file.
    r = RunCli("probe init" + sim + " --clock keep " + Q(dir / "p.par") + " </dev/null", dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("The selected period is : 10 mn"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;

    // Wrong usage ends with exit code 2, against 1 for an operation that failed. The expected
    // texts are fragments, just long enough to tell which argument was refused. The last case
    // pairs a simulator fault with a serial port.
    const struct {
        std::string args;
        std::string err;
    } usage[] = {
        {"probe init" + sim + " --clock tomorrow --yes " + Q(dir / "p.par"), "--clock is keep"},
        {"probe init" + sim + " --yes " + Q(dir / "p.par"), "--clock"},
        {"probe init" + sim + " --clock keep --yes", "one parameter file"},
        {"probe params read" + sim, "--out"},
        {"probe params erase" + sim, "unknown params command"},
        {"probe init --serial /dev/null --sim-fault readback-differs --clock keep --yes " +
             Q(dir / "p.par"),
         "simulated"},
    };
    for (const auto& u : usage) {
        r = RunCli(u.args, dir);
        EXPECT_EQ(r.exitCode, 2) << u.args;
        EXPECT_NE(r.err.find(u.err), std::string::npos) << u.args << ": " << r.err;
    }
}

TEST(KvoCliProbe, OutcomesAndUsage) {
    TempDir dir;
    test::SampleBlock(1).SaveParameterFile(dir / "p.par");
    // For a probe of one sensor a record takes 16 + 16 = 32 bytes, so this dump holds a single
    // measurement, too few to convert.
    WriteFile(dir / "one.bin", std::string(32, '\x01'));
    // The bad id lies in the working folder that the first two cases share. Only the second, which
    // has no simulated probe, must stop on it; the first must get as far as the dump.
    WriteFile(dir / "kvo.ini", "[USB]\r\nVendorId=zz\r\n");
    // Code 2 stands for arguments that are missing, unknown or do not fit together, code 1 for a
    // command that was understood but could not be carried out, such as one given a folder that
    // does not exist.
    const struct {
        std::string args;
        int code;
        std::string err;
    } cases[] = {
        {"read --usb --workdir " + Q(dir.Path()) + " --sim-params " + Q(dir / "p.par") +
             " --sim-dump " + Q(dir / "one.bin"),
         1, "Not enough measurements !\n"},
        {"read --usb --workdir " + Q(dir.Path()), 1, "'zz' is not a hexadecimal id"},
        {"read --workdir " + Q(dir.Path()), 2, "--usb"},
        {"read --usb --sim-params " + Q(dir / "p.par"), 2, "go together"},
        {"read --usb --memory 2 --sim", 2, "--memory"},
        {"read --usb --sim --workdir " + Q(dir / "nowhere"), 1, "nowhere"},
        {"probe frob --usb --sim", 2, "frob"},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args, dir);
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }
    // None of the failed reads may leave a result file in the shared folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "meas.kvo"));
    const CliRun info = RunCli("probe info --usb --sim --workdir " + Q(dir.Path()), dir);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // The line breaks around the text make it match a whole line, so neither a longer name ending
    // the same way nor a value such as 30 would pass.
    EXPECT_NE(info.out.find("\nN_SLAVES=3\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\nRN_C_SENSOR2=2.5\n"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace kvo
