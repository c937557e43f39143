// Runs the real kvo-cli binary over a pseudo-terminal served by probesim.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

// probesim in the background; its pseudo-terminal path from its first line.
class Probesim {
  public:
    // Starts probesim through a shell that puts it in the background and prints its process id.
    // Its own output goes to a file, so the pipe carries the id alone and pclose waits for the
    // shell, not for the simulator. On return the pseudo-terminal is ready, or Pty() is empty.
    Probesim(const TempDir& dir, const std::string& args) {
        const auto out = dir / "probesim.out";
        const std::string cmd = std::string(PROBESIM_PATH) + " serial " + args + " >'" +
                                out.string() + "' 2>&1 & echo $!";
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[32] = {};
        if (std::fgets(buf, sizeof buf, p) != nullptr) pid_ = std::atoi(buf);
        ::pclose(p);
        // Polls for up to 200 times 20 ms, about 4 seconds. If the path never appears, pty_ stays
        // empty, which the tests check before they use it.
        for (int i = 0; i < 200 && pty_.empty(); ++i) {
            const std::string text = std::filesystem::exists(out) ? ReadFile(out) : "";
            // The line counts only once its line end has arrived, as the file may be read while it
            // is half written. In "PTY /dev/pts/3" the line end is at index 14, so 14 - 4 = 10
            // characters are taken from index 4.
            if (text.rfind("PTY ", 0) == 0 && text.find('\n') != std::string::npos) {
                pty_ = text.substr(4, text.find('\n') - 4);
            } else {
                ::usleep(20000);
            }
        }
    }
    // The check on pid_ matters: it stays 0 when no id was read, and kill with 0 would signal the
    // test's own process group. Declare a Probesim after the TempDir it writes to, so that it is
    // told to stop before the folder is removed.
    ~Probesim() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    const std::string& Pty() const { return pty_; }

  private:
    int pid_ = 0;
    std::string pty_;
};

// The same comparison as over USB, but with the bytes crossing a serial link: a read from probesim
// must give the file that dump2kvo makes from the dump.
TEST(KvoCliSerial, AReplayOverThePtyReadsBackAsTheDumpConverts) {
    TempDir dir;
    test::SampleBlock(2).SaveParameterFile(dir / "p.par");
    std::string dump;
    for (int r = 0; r < 50; ++r) {
        // Each record has these 16 values and 32 sensor bytes, 48 in all for the two sensors. The
        // sensor bytes depend on the record and the position, so a lost or shifted byte would
        // change the result.
        const int v[16] = {0, r, 1 + r % 28, 3, 26, r % 24, 0, 0, 170, 0, 1, 0, 0, 0, 0, 0};
        for (int x : v) dump += static_cast<char>(x);
        for (int k = 0; k < 32; ++k) dump += static_cast<char>((r * 7 + k) % 256);
    }
    WriteFile(dir / "d.bin", dump);
    Probesim sim(dir, "--params " + Q(dir / "p.par") + " --dump " + Q(dir / "d.bin"));
    ASSERT_FALSE(sim.Pty().empty());
    std::filesystem::create_directory(dir / "work");
    CliRun r = RunCli("read --serial " + sim.Pty() + " --workdir " + Q(dir / "work"), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunCli("dump2kvo --params " + Q(dir / "p.par") + " --dump " + Q(dir / "d.bin") + " --out " +
                   Q(dir / "expected.kvo"),
               dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "work" / "meas.kvo"), ReadFile(dir / "expected.kvo"));
}

TEST(KvoCliSerial, ProbesimFaultsEndWithAClearOutcome) {
    // The first two faults must fail at the connection, the last two during the transfer, and the
    // message has to tell these apart.
    const struct {
        const char* fault;
        const char* err;
    } cases[] = {
        {"silent", "Connexion Failed !"},
        {"wrong-id", "Connexion Failed !"},
        {"stop-mid-memory", "stopped sending"},
        {"drop-bytes", "stopped sending"},
    };
    for (const auto& c : cases) {
        // A new folder and a new probesim for each fault, so nothing carries over from one case to
        // the next.
        TempDir dir;
        Probesim sim(dir, std::string("--records 300 --sensors 1 --fault ") + c.fault);
        ASSERT_FALSE(sim.Pty().empty()) << c.fault;
        // Stands for the result of an earlier read. It must survive unchanged, so a failed read
        // may not open or replace meas.kvo.
        WriteFile(dir / "meas.kvo", "previous");
        const CliRun r = RunCli("read --serial " + sim.Pty() + " --workdir " + Q(dir.Path()), dir);
        EXPECT_EQ(r.exitCode, 1) << c.fault;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.fault << ": " << r.err;
        EXPECT_EQ(ReadFile(dir / "meas.kvo"), "previous") << c.fault;
    }
    TempDir dir;
    const CliRun r = RunCli("read --serial /dev/no-such-port --workdir " + Q(dir.Path()), dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("/dev/no-such-port: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Connexion Failed !"), std::string::npos) << r.err;
    // One line end in all: the port and the failure are reported together on a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // A regular file given as the port says it is not one.
    WriteFile(dir / "port.txt", "");
    const CliRun file =
        RunCli("read --serial " + Q(dir / "port.txt") + " --workdir " + Q(dir.Path()), dir);
    EXPECT_EQ(file.exitCode, 1);
    EXPECT_NE(file.err.find("not a serial port"), std::string::npos) << file.err;
}

// A parameter file with a value that does not pass its check is refused, exit 1, before
// anything reaches the probe: the probe's memory and period stay. A probe whose clock does not
// read is set up all the same (--clock system writes a new one).
TEST(KvoCliSerial, BadParameterFilesAndALostClock) {
    TempDir dir;
    // One probesim serves all the runs of this test, so its memory and period persist between
    // commands. That is what lets the checks after the loop show that the refused files changed
    // nothing.
    Probesim sim(dir, "--records 40 --sensors 1 --erase-ms 20 --fault garbled-clock");
    ASSERT_FALSE(sim.Pty().empty());
    const std::string link = " --serial " + sim.Pty() + " --workdir " + Q(dir.Path());
    CliRun r = RunCli("probe params read" + link + " --out " + Q(dir / "p.par"), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ParameterBlock good;
    good.LoadParameterFile(dir / "p.par");
    // Unit 0 holds the master's fields and unit 1 those of the first sensor. The periods separate
    // two refusals: "abc", "1 5" and "1e308" are not read as whole numbers, while "0", "-15" and
    // "100000" are, but lie outside 1 to 240.
    const struct {
        int unit, field;
        const char* value;
        const char* err;
    } cases[] = {
        {0, master_field::kPeriod, "abc", "Measurement Period (mn) (PERIOD): 'abc' is not a whole"},
        {0, master_field::kPeriod, "0", "(PERIOD): '0' is outside 1 to 240"},
        {0, master_field::kPeriod, "-15", "(PERIOD): '-15' is outside 1 to 240"},
        {0, master_field::kPeriod, "1e308", "(PERIOD): '1e308' is not a whole number"},
        {0, master_field::kPeriod, "100000", "(PERIOD): '100000' is outside 1 to 240"},
        {0, master_field::kPeriod, "1 5", "(PERIOD): '1 5' is not a whole number"},
        {0, master_field::kNSlaves, "16", "(N_SLAVES): '16' is outside 0 to 15"},
        {0, 7, "13/2026", "(LAST_MAINT): '13/2026' is not a month mm/yyyy"},
        {0, 44, "12a4", "(PIN_CODE): '12a4' is not made of digits only"},
        {1, sensor_field::kRnC, "x", "(RN_C_SENSOR1): 'x' is not a decimal number"},
    };
    for (const auto& c : cases) {
        // Starts again from the good block each time, so the file has one bad value and the
        // message can only be about that one.
        ParameterBlock bad = good;
        bad.SetField(c.unit, c.field, c.value);
        // Without the removal, a save that failed could leave the previous case's file to be
        // tested.
        std::filesystem::remove(dir / "bad.par");
        bad.SaveParameterFile(dir / "bad.par");
        // Initialization and a plain parameter write must both refuse the file. The trailing space
        // in each command separates it from the path added below.
        for (const std::string& command :
             {"probe init" + link + " --clock keep --yes ", "probe params write" + link + " "}) {
            r = RunCli(command + Q(dir / "bad.par"), dir);
            EXPECT_EQ(r.exitCode, 1) << c.value;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.value << ": " << r.err;
            EXPECT_NE(r.err.find("nothing was sent to the probe"), std::string::npos) << r.err;
        }
    }
    // All 40 measurements are still there, so no refused initialization got as far as erasing. The
    // period read back next shows that no refused write got through either.
    r = RunCli("probe info" + link, dir);
    EXPECT_NE(r.out.find("Internal memory: 40"), std::string::npos) << r.out;
    ParameterBlock after;
    ASSERT_EQ(RunCli("probe params read" + link + " --out " + Q(dir / "after.par"), dir).exitCode,
              0);
    after.LoadParameterFile(dir / "after.par");
    EXPECT_EQ(after.Field(0, master_field::kPeriod), good.Field(0, master_field::kPeriod));

    // With the good file the unreadable clock brings only a warning on standard error; the command
    // still succeeds, since the time to set comes from the computer.
    r = RunCli("probe init" + link + " --clock system --yes " + Q(dir / "p.par"), dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("the probe's clock could not be read"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "Initialization successful.\n");
}

// The whole initialization over the pseudo-terminal; a probe that keeps another period is
// not erased.
TEST(KvoCliSerial, Initialization) {
    // Runs the same steps twice, first with a sound probe and then with one that alters what is
    // read back, so the two outcomes differ by the fault alone.
    for (const bool altered : {false, true}) {
        TempDir dir;
        Probesim sim(dir, std::string("--records 40 --sensors 1 --erase-ms 20") +
                              (altered ? " --fault readback-differs" : ""));
        ASSERT_FALSE(sim.Pty().empty());
        const std::string link = " --serial " + sim.Pty() + " --workdir " + Q(dir.Path());
        CliRun r = RunCli("probe params read" + link + " --out " + Q(dir / "p.par"), dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ParameterBlock block;
        block.LoadParameterFile(dir / "p.par");
        // The expected messages below depend on this value: 20 is sent, and the faulty probe gives
        // back "20?".
        block.SetField(0, master_field::kPeriod, "20");
        block.SaveParameterFile(dir / "p.par");
        r = RunCli("probe init" + link + " --clock keep --yes " + Q(dir / "p.par"), dir);
        EXPECT_EQ(r.exitCode, altered ? 1 : 0) << r.err;
        EXPECT_EQ(r.out, altered ? "Initialization failed. PERIOD: sent \"20\", read back \"20?\"\n"
                                 : "Initialization successful.\n");
        r = RunCli("probe info" + link, dir);
        // The memory count shows the order of the steps: the parameters are read back and compared
        // before anything is erased. A mismatch leaves the 40 measurements, a match ends with 0.
        EXPECT_NE(r.out.find(altered ? "Internal memory: 40" : "Internal memory: 0"),
                  std::string::npos)
            << r.out;
    }
}

// A read cut at 90 % keeps what arrived; --resume ends as an uninterrupted read, byte for byte.
TEST(KvoCliSerial, ACutReadResumedEqualsAnUninterruptedOne) {
    TempDir dir;
    // Both probes get these same options and so hold the same campaign, which is what makes the
    // files comparable byte for byte.
    const std::string campaign = "--records 700 --sensors 3 --period 15 --start 01/03/2024";
    Probesim whole(dir, campaign);
    ASSERT_FALSE(whole.Pty().empty());
    std::filesystem::create_directory(dir / "whole");
    CliRun r = RunCli("read --serial " + whole.Pty() + " --workdir " + Q(dir / "whole"), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Each probesim writes probesim.out in the folder it is given, so the second one needs its
    // own; otherwise the first one's path could be read by mistake.
    TempDir cutDir;
    Probesim cut(cutDir, campaign + " --fault stop-mid-memory --stop-at 90");
    ASSERT_FALSE(cut.Pty().empty());
    const std::string link = " --serial " + cut.Pty() + " --workdir " + Q(dir.Path());
    // Before any read there is no part file to go on from, so --resume fails and does not silently
    // start a full read.
    r = RunCli("read --resume" + link, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("There is no interrupted read to resume."), std::string::npos) << r.err;
    // The probe stops at 90 % of 700, which is 630 measurements. They must be reported and kept in
    // meas.part, with their number in meas.part.ini, and no meas.kvo may be made from an
    // incomplete set.
    r = RunCli("read" + link, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("stopped sending after 630 of 700 measurements. The 630 measurements "
                         "are kept in meas.part"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "meas.kvo"));
    EXPECT_NE(ReadFile(dir / "meas.part.ini").find("Held=630"), std::string::npos);
    // The resume goes to the same probesim. It fetches the 70 missing measurements and also
    // repeats 54 of those held, so that what arrives can be compared with what was kept.
    r = RunCli("read --resume" + link, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("700 measurements"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("resumed: 54 measurements read again"), std::string::npos) << r.err;
    // Both files are compared: meas.tmp shows that the bytes were joined at the right place,
    // meas.kvo that the conversion saw no difference. The part files must then be gone, or a later
    // --resume would find a read already finished.
    EXPECT_EQ(ReadFile(dir / "meas.tmp"), ReadFile(dir / "whole" / "meas.tmp"));
    EXPECT_EQ(ReadFile(dir / "meas.kvo"), ReadFile(dir / "whole" / "meas.kvo"));
    EXPECT_FALSE(std::filesystem::exists(dir / "meas.part"));
    EXPECT_FALSE(std::filesystem::exists(dir / "meas.part.ini"));
    // Resuming is for serial reads; together with --usb it is a usage error, exit code 2.
    EXPECT_EQ(RunCli("read --usb --resume --workdir " + Q(dir.Path()), dir).exitCode, 2);
}

// A resume checks what it joins. After byte loss on the link only the records before the first
// damaged one are kept, and the resume then gives the file a whole read gives; a probe that
// sends the measurements held with other values (same numbers and dates) is refused, the
// record named, meas.part kept.
TEST(KvoCliSerial, AResumeJoinsOnlyWhatItChecked) {
    // Every probe of this test gets these options, so a difference comes from the fault or the
    // seed added to them. The first read, from a sound probe, gives the reference file.
    const std::string campaign = "--records 700 --sensors 2 --period 15 --start 01/03/2024";
    TempDir wholeDir;
    Probesim whole(wholeDir, campaign);
    ASSERT_FALSE(whole.Pty().empty());
    ASSERT_EQ(RunCli("read --serial " + whole.Pty() + " --workdir " + Q(wholeDir.Path()), wholeDir)
                  .exitCode,
              0);

    TempDir dir;
    {
        // The inner block ends the lossy probe before the sound one that takes its place is
        // started.
        Probesim lossy(dir, campaign + " --fault drop-bytes");
        ASSERT_FALSE(lossy.Pty().empty());
        const CliRun r =
            RunCli("read --serial " + lossy.Pty() + " --workdir " + Q(dir.Path()), dir);
        EXPECT_EQ(r.exitCode, 1) << r.err;
    }
    // The file is not required to exist: a loss near the start may leave no sound record to keep,
    // and then there is nothing to resume.
    if (std::filesystem::exists(dir / "meas.part")) {
        // Either the whole file, or a refusal that names the record held that differs (a loss
        // in the last record received shows only when it is sent again).
        TempDir simDir;  // a probesim's output of its own
        Probesim sound(simDir, campaign);
        const CliRun r =
            RunCli("read --resume --serial " + sound.Pty() + " --workdir " + Q(dir.Path()), dir);
        if (r.exitCode == 0) {
            EXPECT_EQ(ReadFile(dir / "meas.kvo"), ReadFile(wholeDir / "meas.kvo"));
        } else {
            EXPECT_NE(r.err.find("with other values"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("held): bytes"), std::string::npos) << r.err;
        }
    }

    TempDir other;
    {
        // Stopping at 60 % leaves 420 of the 700 measurements in meas.part. The assertions matter
        // here, since the rest of the test needs that file.
        Probesim cut(other, campaign + " --fault stop-mid-memory --stop-at 60");
        const CliRun r =
            RunCli("read --serial " + cut.Pty() + " --workdir " + Q(other.Path()), other);
        ASSERT_EQ(r.exitCode, 1);
        ASSERT_TRUE(std::filesystem::exists(other / "meas.part")) << r.err;
    }
    // Kept in memory to prove later that the refused resume did not touch the file.
    const std::string part = ReadFile(other / "meas.part");
    TempDir simDir;
    // Only the seed differs. A resume that compared nothing but record numbers and dates would
    // accept this probe and join two different campaigns.
    Probesim reseeded(simDir, campaign + " --seed 2");
    const CliRun r =
        RunCli("read --resume --serial " + reseeded.Pty() + " --workdir " + Q(other.Path()), other);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("with other values"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("held): bytes"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(other / "meas.part"), part);
    EXPECT_FALSE(std::filesystem::exists(other / "meas.kvo"));
}

// SIGHUP (a closed terminal, a lost SSH session) during a serial read stops it as Ctrl-C does:
// the measurements received are kept in meas.part.
TEST(KvoCliSerial, AHangUpDuringASerialReadKeepsThePart) {
    TempDir dir;
    // The speed makes the read last: 2000 records of 32 bytes are 64,000 bytes, and at ten bits a
    // byte 38,400 baud carries 3,840 bytes per second, so about 17 seconds. The signal sent after
    // 2 seconds therefore falls in the middle of the transfer.
    Probesim sim(dir, "--records 2000 --sensors 1 --baud 38400");
    ASSERT_FALSE(sim.Pty().empty());
    // The read runs in the background so that the shell can signal it by its process id and then
    // collect its exit code with wait. That code goes to a file, because the shell itself ends
    // with the status of the last echo, which the assertion below expects to be 0.
    const std::string cmd = "cd " + Q(dir.Path()) + " && { " + KVO_CLI_PATH + " read --serial " +
                            sim.Pty() +
                            " --workdir . >out 2>err & p=$!; sleep 2; kill -HUP $p; wait $p; "
                            "echo $? >code; }";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // A shell reports 129 for a process killed by SIGHUP, so 1 proves that the program caught the
    // signal and ended by itself.
    EXPECT_EQ(std::stoi(ReadFile(dir / "code")), 1) << ReadFile(dir / "err");
    EXPECT_TRUE(std::filesystem::exists(dir / "meas.part")) << ReadFile(dir / "err");
    EXPECT_NE(ReadFile(dir / "meas.part.ini").find("Held="), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "meas.kvo"));
}

TEST(KvoCliSerial, ReadInterval) {
    TempDir dir;
    // 400 measurements at 15 minutes span 100 hours, a little over four days from 01/03/2024, so
    // the day asked for below lies wholly inside the campaign.
    Probesim sim(dir, "--records 400 --sensors 1 --period 15 --start 01/03/2024");
    ASSERT_FALSE(sim.Pty().empty());
    CliRun r = RunCli("read-interval --serial " + sim.Pty() +
                          " --from 02/03/2024 --to 02/03/2024 --workdir " + Q(dir.Path()),
                      dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The same day as both bounds means that whole day: 24 hours of four measurements each give
    // 96.
    EXPECT_NE(r.out.find("96 measurements"), std::string::npos) << r.out;
    // An interval that ends before the campaign starts is valid but empty, which is a failure with
    // exit code 1 and its own message.
    r = RunCli("read-interval --serial " + sim.Pty() +
                   " --from 01/01/2020 --to 02/01/2020 --workdir " + Q(dir.Path()),
               dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("There are no measurement in the selected interval."), std::string::npos)
        << r.err;
    // The interval read does not take --usb: the arguments are refused with exit code 2.
    r = RunCli("read-interval --usb --from 01/01/2020 --to 02/01/2020", dir);
    EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
}  // namespace kvo
