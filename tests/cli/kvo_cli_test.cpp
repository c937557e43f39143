/*
 * Writes small parameter, dump and data files into a temporary folder, starts the built programs
 * on them and judges each run by exit code, stdout, stderr and the files it leaves. The contract
 * checked throughout is 0 for success, 1 for a run that failed on its files or device, and 2 for a
 * command line that is wrong in itself. Where a command must refuse, the tests also compare the
 * files at stake with their earlier content, so a refusal that comes after a write is caught. Most
 * runs go through the RunCli helpers; tests that need a working folder, a signal, two processes at
 * once or a changed environment build a shell command and pass the exit status back through a
 * small file.
 */
#include <sys/stat.h>

// Runs the real kvo-cli binary on files: dump2kvo, info, export, merge, series, usage.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
using test::RunProgram;
using test::TempDir;
using test::TwoSensorBlock;
using test::WriteFile;

// Converts the same dump twice, once by the command and once by the library call, and compares the
// results byte for byte, so the command may add nothing of its own.
TEST(KvoCli, Dump2KvoWritesTheSameFileAsTheLibrary) {
    TempDir dir;
    TwoSensorBlock().SaveParameterFile(dir / "p.par");
    std::string dump;
    // 7 has no common factor with 256, so the 144 bytes all differ after the cast. A record that
    // is skipped, repeated or shifted therefore changes the output, which a constant fill would
    // hide.
    for (int i = 0; i < 48 * 3; ++i) dump += static_cast<char>(i * 7);
    // The name matters: ConvertRawDump below is given the folder and not a file name, and its
    // result is read back from meas.kvo, while the command is told each path.
    WriteFile(dir / "meas.tmp", dump);
    const CliRun r = RunCli("dump2kvo --params " + Q(dir / "p.par") + " --dump " +
                                Q(dir / "meas.tmp") + " --out " + Q(dir / "out.kvo"),
                            dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A dump of whole records gives no warning, so stderr must be empty and not merely free of
    // errors.
    EXPECT_EQ(r.err, "");
    ConvertRawDump(dir.Path(), TwoSensorBlock());
    EXPECT_EQ(ReadFile(dir / "out.kvo"), ReadFile(dir / "meas.kvo"));
}

TEST(KvoCli, Dump2KvoWarnsAboutAPartialRecord) {
    TempDir dir;
    TwoSensorBlock().SaveParameterFile(dir / "p.par");
    // 58 bytes are one record of 48 and 10 left over. The whole record is still converted, so this
    // is a warning on stderr with exit 0, not a failure.
    WriteFile(dir / "d.bin", std::string(48 + 10, '\0'));
    const CliRun r = RunCli("dump2kvo --params " + Q(dir / "p.par") + " --dump " +
                                Q(dir / "d.bin") + " --out " + Q(dir / "out.kvo"),
                            dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("10 trailing bytes"), std::string::npos) << r.err;
}

// Goes through one table of failing command lines, then checks that the destination several of
// them named is untouched.
TEST(KvoCli, FailuresAndUsage) {
    TempDir dir;
    TwoSensorBlock().SaveParameterFile(dir / "p.par");
    ParameterBlock badN = TwoSensorBlock();
    // The text goes into the parameter file where the number of slaves belongs, so the fault shows
    // up when the command reads the file; the message must quote the value, 'two'.
    badN.SetField(0, master_field::kNSlaves, "two");
    badN.SaveParameterFile(dir / "bad.par");
    WriteFile(dir / "d.bin", std::string(48, '\0'));
    // Stands for a result the user already has. The rows with a missing dump, a missing parameter
    // file and a bad parameter value all name it as --out.
    WriteFile(dir / "good.kvo", "precious");

    // Each row holds the arguments, the exit code and a piece of text that stderr must contain.
    // The rows with code 1 have a well-formed command line and fail on a file; those with code 2
    // fail on the arguments alone, down to an empty command line, which gets the usage text.
    const struct {
        std::string args;
        int code;
        std::string needle;
    } cases[] = {
        {"dump2kvo --params " + Q(dir / "p.par") + " --dump " + Q(dir / "none.bin") + " --out " +
             Q(dir / "good.kvo"),
         1, "none.bin"},
        {"dump2kvo --params " + Q(dir / "missing.par") + " --dump " + Q(dir / "d.bin") + " --out " +
             Q(dir / "good.kvo"),
         1, "missing.par"},
        {"dump2kvo --params " + Q(dir / "bad.par") + " --dump " + Q(dir / "d.bin") + " --out " +
             Q(dir / "good.kvo"),
         1, "'two'"},
        {"dump2kvo --params " + Q(dir / "p.par") + " --dump " + Q(dir / "d.bin") + " --out " +
             Q(dir / "no" / "dir" / "x.kvo"),
         1, "x.kvo"},
        {"dump2kvo --params " + Q(dir / "p.par"), 2, "--dump"},
        {"dump2kvo --bogus", 2, "--bogus"},
        {"frobnicate", 2, "frobnicate"},
        {"", 2, "Usage"},
    };
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args, dir);
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.needle), std::string::npos) << c.args << "\n" << r.err;
        // A failure at run time is said in exactly one line, so scripts can show or log it as it
        // is. Usage errors are exempt, since they may print more.
        if (c.code == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    // Checked after the whole table: a command that opened its destination before reading its
    // inputs would have emptied this file.
    EXPECT_EQ(ReadFile(dir / "good.kvo"), "precious");
}

// Help that was asked for goes to stdout with exit 0, whereas the empty command line in the test
// above gets its usage on stderr with exit 2.
TEST(KvoCli, HelpListsTheCommands) {
    TempDir dir;
    const CliRun r = RunCli("--help", dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("dump2kvo"), std::string::npos);
}

// kvo-cli runs its commands that need Qt in kvo-cli-qt, found beside it; alone, it says so and
// still does the rest.
TEST(KvoCli, TheQtCommandsRunInItsQtHalf) {
    TempDir dir;
    CliRun r = RunCli("report --help", dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("for report:"), std::string::npos) << r.out;
    // The command line is incomplete, and the code 2 and the message must come back through
    // kvo-cli unchanged. The message speaks of kvo-cli admin, the name the user typed, not of the
    // Qt half.
    r = RunCli("admin decode", dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("kvo-cli admin"), std::string::npos) << r.err;

    std::filesystem::create_directory(dir / "alone");
    const std::filesystem::path alone = dir / "alone" / "kvo-cli";
    // Copies one program into a folder of its own, so that nothing named kvo-cli-qt lies beside
    // it. The copy keeps the file's permissions and can be run.
    std::filesystem::copy_file(KVO_CLI_PATH, alone);
    // Neither a.kvo nor the plot is there, yet the error must be about the program that cannot
    // start: handing over comes before any look at the files.
    r = RunProgram(alone, "plot --out x.png a.kvo", dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kvo-cli-qt"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The error names the missing data file, which shows that info was run by the lone program
    // itself and did not look for the other half.
    r = RunProgram(alone, "info " + Q(dir / "none.kvo"), dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("none.kvo"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

using test::CliRun;
using test::Q;
using test::ReadFile;
using test::RunCli;
using test::TempDir;
using test::TwoSensorBlock;
using test::WriteFile;

// Two records with two sensors give statistics that can be worked out by hand, as the columns
// channel, slot, name, lowest, highest and mean. Sensor 1 counts 60 and 120, so its mean is 90;
// the battery values 100 and 120 print as 10 and 12 V with mean 11; the shocks of sensor 2 are 2
// and 0, so the line reads 0, 2, 1.
TEST(KvoCliData, InfoPrintsLayoutCountsAndChannelStatistics) {
    TempDir dir;
    WriteFile(
        dir / "a.kvo",
        test::DataFileText(test::SampleBlock(2),
                           {{test::MasterLine(1, 2, 26, 8, 0, 0, 100), test::SensorLine(1, 60),
                             test::SensorLine(2, 0, 0, 0, 0, 0, 0, 2)},
                            {test::MasterLine(2, 2, 26, 8, 30, 5, 120), test::SensorLine(1, 120),
                             test::SensorLine(2, 0)}}));
    const CliRun r = RunCli("info " + Q(dir / "a.kvo"), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // rfind with start position 0 can match at the very beginning only, so this tests that the
    // output starts with the summary.
    EXPECT_EQ(r.out.rfind("Layout: 64\nSensors: 2\nMeasurements: 2\nFirst: 01/02/2026 08:00:00\n"
                          "Last: 02/02/2026 08:30:05\n",
                          0),
              0u)
        << r.out;
    // The newline in front ties the channel number to the start of a line; without it, a search
    // for channel 1 could also match the end of 11.
    EXPECT_NE(r.out.find("\n1\t1\tRadon (Pulses/h)\t60\t120\t90\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n4\t2\tTemperature (°C)\t0\t0\t0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n8\t1\tBattery Voltage (V)\t10\t12\t11\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n9\t2\tShocks\t0\t2\t1\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\t3\t"), std::string::npos) << "no slot 3 for two sensors";
    // 8 sensor channels x 2 slots + 15 master channels, after the 5 summary lines.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5 + 16 + 15);
}

TEST(KvoCliData, InfoRefusesAnIncompleteFileUnlessImporting) {
    TempDir dir;
    WriteFile(dir / "a.kvo",
              test::DataFileText(test::SampleBlock(1),
                                 {{test::MasterLine(1, 2, 26, 8, 0, 0), test::SensorLine(1, 6)}},
                                 /*withEnd=*/false));
    CliRun r = RunCli("info " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 1);
    // Compares the whole of stderr, so the wording, the full path and the single line are all
    // fixed here.
    EXPECT_EQ(r.err, "Invalid file " + (dir / "a.kvo").string() +
                         ": no END line: the file is not complete (Import opens it as it is)\n");
    // The same file opens once the end check is switched off, and its one record is counted.
    r = RunCli("info --no-end-check " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Measurements: 1\n"), std::string::npos);
    // This file is complete but has no sensors and no records. That is no error: dates and
    // statistics print as a dash, since there is no value to take a minimum or a mean of.
    WriteFile(dir / "empty.kvo", test::DataFileText(test::SampleBlock(0), {}));
    r = RunCli("info " + Q(dir / "empty.kvo"), dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("First: -\nLast: -\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n8\t1\tBattery Voltage (V)\t-\t-\t-\n"), std::string::npos) << r.out;
}

// Follows which files an export leaves for each choice of options: by default .txt and .xls beside
// the source, and with --calc, --raw or --xlsx the chosen kinds.
TEST(KvoCliData, ExportWritesBesideTheFirstFileByDefault) {
    TempDir dir;
    const auto text = test::DataFileText(
        test::SampleBlock(1), {{test::MasterLine(1, 2, 26, 8, 0, 0), test::SensorLine(1, 6)}});
    WriteFile(dir / "a.kvo", text);
    WriteFile(dir / "b.kvo", text.substr(0, text.size() - 5));  // no END
    // One good and one incomplete source in the same run. The good one gets both files; the
    // incomplete one still gets its raw .txt but no calculated .xls, and that gap alone turns the
    // exit code to 1.
    CliRun r = RunCli("export " + Q(dir / "a.kvo") + " " + Q(dir / "b.kvo"), dir);
    EXPECT_EQ(r.exitCode, 1) << r.err;  // b.kvo has no calculated file: the run failed
    EXPECT_NE(r.err.find("b.kvo"), std::string::npos) << r.err;
    for (const char* f : {"a.txt", "a.xls", "b.txt"})
        EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
    EXPECT_FALSE(std::filesystem::exists(dir / "b.xls"));

    std::filesystem::create_directory(dir / "out");
    // With --calc alone no .txt appears, and the comma replaces the decimal point, as in 1013,25.
    // The tabs around the number in the search show that it still fills one column.
    r = RunCli(
        "export --calc --decimal-separator , --dest " + Q(dir / "out") + " " + Q(dir / "a.kvo"),
        dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "a.txt"));
    EXPECT_NE(ReadFile(dir / "out" / "a.xls").find("\t1013,25\t"), std::string::npos);

    // --xlsx alone: the workbook only; with --raw, both.
    r = RunCli("export --xlsx --dest " + Q(dir / "out") + " " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Stdout lists the files written, one path to a line, so a script can pick them up; the exact
    // comparison also rules out any further file being reported.
    EXPECT_EQ(r.out, (dir / "out" / "a.xlsx").string() + "\n");
    // An .xlsx workbook is a ZIP archive, and those begin with the letters PK.
    EXPECT_EQ(ReadFile(dir / "out" / "a.xlsx").substr(0, 2), "PK");
    // The workbook of the previous run is still in the folder. Unlike merge, export needs no
    // --force here and lists it again, after the .txt.
    r = RunCli("export --xlsx --raw --dest " + Q(dir / "out") + " " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.out,
              (dir / "out" / "a.txt").string() + "\n" + (dir / "out" / "a.xlsx").string() + "\n");

    // The destination folder is not created for the user: a missing one is a failure with code 1.
    // A separator of two characters is wrong whatever the files hold, hence code 2.
    r = RunCli("export --dest " + Q(dir / "missing") + " " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("missing"), std::string::npos);
    r = RunCli("export --decimal-separator ab " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 2);
}

TEST(KvoCliData, MergeOrdersByPathAndNamesAfterTheLast) {
    TempDir dir;
    // Builds the content of a file with one record, dated by the given day of February 2026, so
    // that the order of records in a merged file shows the order of its sources.
    const auto blocks = [](int day) {
        return std::vector<std::vector<std::string>>{
            {test::MasterLine(day, 2, 26, 8, 0, 0), test::SensorLine(1, 6)}};
    };
    WriteFile(dir / "b.kvo", test::DataFileText(test::SampleBlock(1), blocks(2)));
    WriteFile(dir / "A.kvo", test::DataFileText(test::SampleBlock(1), blocks(1)));
    WriteFile(dir / "c.kvo", test::DataFileText(test::SampleBlock(1), blocks(3), false));
    // The files are given as b, A but taken in path order A, b. The result is therefore named
    // after b, and day 1 from A comes before day 2 from b; command-line order would have produced
    // A_all.kvo.
    CliRun r = RunCli("merge " + Q(dir / "b.kvo") + " " + Q(dir / "A.kvo"), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "b_all.kvo").string() + "\n");
    const std::string merged = ReadFile(dir / "b_all.kvo");
    EXPECT_LT(merged.find("0\t0\t0\t1\t2\t26"), merged.find("0\t0\t0\t2\t2\t26"));

    // The same command again now finds its own result. Without --force it must fail and leave the
    // earlier bytes as they were.
    r = RunCli("merge " + Q(dir / "b.kvo") + " " + Q(dir / "A.kvo"), dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("already exists"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "b_all.kvo"), merged);

    // An incomplete file stops the taking of files; the ones before it are merged.
    r = RunCli(
        "merge --force " + Q(dir / "A.kvo") + " " + Q(dir / "c.kvo") + " " + Q(dir / "b.kvo"), dir);
    // In path order the files are A, b, c here too, so the code to compare is the message and the
    // name: c is refused by name and the exit code is 1 even though a merged file was written.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "File " + (dir / "c.kvo").string() + " is not a complete data file (no END line)\n");
    EXPECT_EQ(r.out, (dir / "A_all.kvo").string() + "\n");
    // With the incomplete file alone there is nothing before it to merge, so no result file may
    // appear.
    r = RunCli("merge " + Q(dir / "c.kvo"), dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "c_all.kvo"));
    // A missing file and a folder say what they are.
    std::filesystem::create_directory(dir / "folder.kvo");
    r = RunCli("merge " + Q(dir / "none.kvo"), dir);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
    // The folder has the .kvo ending, so the answer has to come from what the path is, not from
    // its name.
    r = RunCli("merge " + Q(dir / "folder.kvo"), dir);
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
}

// SIGTERM or SIGINT in the middle of an export: the program ends with 128 + the signal and
// leaves no temporary file behind.
TEST(KvoCliData, ASignalDuringAnExportLeavesNoTemporaryFile) {
    TempDir dir;
    std::vector<std::vector<std::string>> blocks;
    // 200000 records keep the export busy long enough for the signal to arrive while it is
    // writing. The remainders keep the days in 1 to 28 and the hours in 0 to 23, so every date is
    // valid.
    for (int i = 0; i < 200000; ++i) {
        blocks.push_back(
            {test::MasterLine(1 + i % 28, 2, 26, i % 24, 0, 0), test::SensorLine(1, i % 500)});
    }
    WriteFile(dir / "big.kvo", test::DataFileText(test::SampleBlock(1), blocks));
    std::filesystem::create_directory(dir / "out");
    // SIGTERM is 15 and SIGINT is 2, which gives 143 and 130. A shell without job control starts a
    // background command with SIGINT ignored, so 130 comes from a program that sets its own
    // handler.
    for (const auto& [signal, code] : {std::pair{"TERM", 143}, std::pair{"INT", 130}}) {
        // Sent once a temporary file exists in the destination, or at the latest after 5 s.
        const std::string cmd =
            "cd " + Q(dir.Path()) + " && { " + KVO_CLI_PATH + " export --dest out big.kvo " +
            ">/dev/null 2>/dev/null & p=$!; for i in $(seq 500); do ls out | grep -q tmp && "
            "break; " +
            "sleep 0.01; done; kill -" + signal + " $p; wait $p; echo $? >code; }";
        // The last command of the line is the echo, so 0 here means that the shell did its part;
        // the status of the export itself is what wait returned, kept in the file code.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const int got = std::stoi(ReadFile(dir / "code"));
        if (got == 0) continue;  // the export was over before the signal: nothing to check
        EXPECT_EQ(got, code) << signal;
        // Both rounds share this folder. A temporary file left by the first would also end the
        // waiting loop of the second at once, before its own export had begun to write.
        for (const auto& e : std::filesystem::directory_iterator(dir / "out")) {
            EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();
        }
    }
}

// Two merges to one destination at once, neither forced: one result, one clear failure, and
// the result is whole.
TEST(KvoCliData, ConcurrentMergesToOneDestination) {
    TempDir dir;
    std::vector<std::vector<std::string>> blocks;
    // The size makes each merge last long enough for the two to overlap, so that both can find the
    // destination free when they start.
    for (int i = 0; i < 20000; ++i) {
        blocks.push_back(
            {test::MasterLine(1 + i % 28, 2, 26, i % 24, 0, 0), test::SensorLine(1, i % 500)});
    }
    WriteFile(dir / "a.kvo", test::DataFileText(test::SampleBlock(1), blocks));
    WriteFile(dir / "b.kvo", test::DataFileText(test::SampleBlock(1), blocks));
    for (int round = 0; round < 3; ++round) {
        // Each round has to begin without a destination; otherwise both merges would fail on the
        // result of the round before.
        std::filesystem::remove(dir / "b_all.kvo");
        const std::string args = "merge " + Q(dir / "a.kvo") + " " + Q(dir / "b.kvo");
        // Each merge runs in a background subshell with its own files for stderr and exit code, so
        // the two cannot mix their output. The final wait holds the shell until both have written
        // their codes.
        const std::string cmd = "cd " + Q(dir.Path()) + " && { (" + KVO_CLI_PATH + " " + args +
                                " >/dev/null 2>e1; echo $? >c1) & (" + KVO_CLI_PATH + " " + args +
                                " >/dev/null 2>e2; echo $? >c2) & wait; }";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const std::string c1 = ReadFile(dir / "c1"), c2 = ReadFile(dir / "c2");
        // Which of the two wins is left open. A sum of 2 would mean that nobody got a result, a
        // sum of 0 that one silently replaced the other's.
        EXPECT_EQ(std::stoi(c1) + std::stoi(c2), 1) << c1 << c2;  // one 0, one 1
        // The loser can be either process, so the two error texts are joined before the search.
        const std::string err = ReadFile(dir / "e1") + ReadFile(dir / "e2");
        EXPECT_NE(err.find("already exists"), std::string::npos) << err;
        EXPECT_NE(ReadFile(dir / "b_all.kvo").find("END"), std::string::npos);
    }
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

using test::CliRun;
using test::Q;
using test::ReadFile;
using test::RunCli;
using test::TempDir;
using test::TwoSensorBlock;
using test::WriteFile;

TEST(KvoCliSeries, PointsOfALineAndAStepChart) {
    test::TempDir dir;
    std::vector<std::vector<std::string>> blocks;
    const int counts[] = {60, 60, 240, 60, 60, 120};  // pulses/h at PERIOD 60: 60, 60, 240, ...
    // Records 0 to 2 fall on 01/03/2026 at 00:00, 01:00 and 02:00, records 3 to 5 on 02/03/2026 at
    // 03:00, 04:00 and 05:00. The date tests below rely on this split into two days of three.
    for (int i = 0; i < 6; ++i)
        blocks.push_back({test::MasterLine(1 + i / 3, 3, 26, i, 0, 0, 120, i == 2 ? 1 : 0),
                          test::SensorLine(1, counts[i])});
    test::WriteFile(dir / "a.kvo", test::DataFileText(test::SampleBlock(1), blocks));
    CliRun r = RunCli("series --channel 1 --slot 1 " + Q(dir / "a.kvo"), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 27 characters cover the first line, 23 with its newline, and the start of the second, so
    // nothing such as a heading can stand before or between the points.
    EXPECT_EQ(r.out.substr(0, 27), "01/03/2026 00:00:00\t60\n01/0");
    r = RunCli("series --channel 1 --slot 1 --peak-filter --sum 2 " + Q(dir / "a.kvo"), dir);
    // --sum 2 takes the records in pairs and gives each pair the time of its first record and the
    // mean value. The last pair is 60 and 120, so 90. The middle pair, 240 and 60, would give 150;
    // the expected 60 shows that the filter took the peak out first.
    EXPECT_EQ(r.out, "01/03/2026 00:00:00\t60\n01/03/2026 02:00:00\t60\n02/03/2026 04:00:00\t90\n");
    r = RunCli("series --channel 10 --slot 1 --from 02/03/2026 " + Q(dir / "a.kvo"), dir);
    // From a date other than the first record's: 00:00 of that day.
    EXPECT_EQ(r.out, "02/03/2026 03:00:00\t0\n02/03/2026 04:00:00\t0\n02/03/2026 05:00:00\t0\n");
    // All six records are expected. If --to meant 00:00 of its day, as --from does, the three
    // records of 02/03/2026 would be lost.
    r = RunCli("series --channel 10 --slot 1 --to 02/03/2026 " + Q(dir / "a.kvo"), dir);
    // The last record's date keeps the last record's exact time.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6) << r.out;
    // There are 23 channels, 8 of sensors and 15 of the master, so 24 is the first number past the
    // end. It is wrong for any file, hence code 2 and not 1.
    r = RunCli("series --channel 24 --slot 1 " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 2);
    r = RunCli("series --channel 1 --from 31/02/2026 " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 2);  // a usage error, as in every command with --from
    EXPECT_NE(r.err.find("31/02/2026"), std::string::npos);
    // A sensor the file does not have, a master channel in another slot: said, not silence.
    r = RunCli("series --channel 1 --slot 2 " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("has no sensor 2"), std::string::npos) << r.err;
    // Channel 8 is the battery voltage of the master, which info lists under slot 1.
    r = RunCli("series --channel 8 --slot 3 " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("master"), std::string::npos) << r.err;
}

// Inputs that are not regular files are refused at once with their name (a FIFO would block
// for ever); a decimal separator that would corrupt numbers or columns is a usage error.
TEST(KvoCliData, RefusesFifosAndHarmfulSeparators) {
    test::TempDir dir;
    TwoSensorBlock().SaveParameterFile(dir / "p.par");
    test::WriteFile(dir / "a.kvo",
                    test::DataFileText(test::SampleBlock(1), {{test::MasterLine(1, 3, 26, 0, 0, 0),
                                                               test::SensorLine(1, 60)}}));
    const std::string fifo = (dir / "pipe.kvo").string();
    // No process ever opens this pipe for writing, so a command that opened it for reading would
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string args;
        int code;
        std::string needle;
    } cases[] = {
        {"info " + Q(fifo), 1, "pipe.kvo"},
        {"export " + Q(fifo), 1, "pipe.kvo"},
        {"series --channel 1 " + Q(fifo), 1, "pipe.kvo"},
        {"dump2kvo --params " + Q(dir / "p.par") + " --dump " + Q(fifo) + " --out " +
             Q(dir / "o.kvo"),
         1, "pipe.kvo"},
        {"dump2kvo --params " + Q(fifo) + " --dump " + Q(fifo) + " --out " + Q(dir / "o.kvo"), 1,
         "pipe.kvo"},
        {"export --decimal-separator 5 " + Q(dir / "a.kvo"), 2, "--decimal-separator"},
        {"export --decimal-separator - " + Q(dir / "a.kvo"), 2, "--decimal-separator"},
        {"export --decimal-separator '\t' " + Q(dir / "a.kvo"), 2, "--decimal-separator"},
        {"export --decimal-separator E " + Q(dir / "a.kvo"), 2, "--decimal-separator"},
    };
    // The separator rows use a digit, a minus sign, a tab and the exponent letter E: the first,
    // second and fourth could be read as part of a number, and the tab divides the columns.
    for (const auto& c : cases) {
        const CliRun r = RunCli(c.args, dir);
        EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.needle), std::string::npos) << c.args << "\n" << r.err;
    }
    // The counterpart to the refusals: the comma is accepted for the very file that the rejected
    // separators were tried on.
    const CliRun ok = RunCli("export --calc --decimal-separator , " + Q(dir / "a.kvo"), dir);
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

// Every writer of both tools refuses, before it writes anything, a destination that is its
// own input, a hard link to it, a folder, a FIFO or a device; the input stays byte for byte.
TEST(KvoCliGuards, WritersRefuseTheirInputsAndWhatIsNoFile) {
    test::TempDir dir;
    test::WriteFile(
        dir / "a.kvo",
        test::DataFileText(test::SampleBlock(1),
                           {{test::MasterLine(1, 2, 26, 8, 0, 0), test::SensorLine(1, 60)},
                            {test::MasterLine(1, 2, 26, 8, 15, 0), test::SensorLine(1, 70)}}));
    test::TwoSensorBlock().SaveParameterFile(dir / "p.par");
    // The two tools have records of different length, 48 bytes for this parameter block and 64 for
    // the other tool, so each dump is two whole records and the refusal cannot be blamed on a bad
    // input.
    test::WriteFile(dir / "d.tmp", std::string(48 * 2, '\x05'));
    test::WriteFile(dir / "t.tmp", std::string(64 * 2, '\x07'));
    // A hard link is a second name for the same file. Comparing paths would not notice it, so the
    // writers have to compare the files themselves.
    std::filesystem::create_hard_link(dir / "a.kvo", dir / "link.kvo");
    std::filesystem::create_hard_link(dir / "d.tmp", dir / "link.tmp");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Taken before the first run. The hard links need no entry of their own, because they share
    // their bytes with a.kvo and d.tmp.
    const std::map<std::string, std::string> before = {{"a.kvo", test::ReadFile(dir / "a.kvo")},
                                                       {"p.par", test::ReadFile(dir / "p.par")},
                                                       {"d.tmp", test::ReadFile(dir / "d.tmp")},
                                                       {"t.tmp", test::ReadFile(dir / "t.tmp")}};

    const std::string kvo = " " + test::Q(dir / "a.kvo");
    const std::string dump2kvo = "dump2kvo --params " + test::Q(dir / "p.par") + " --dump " +
                                 test::Q(dir / "d.tmp") + " --out ";
    const std::string convert = "convert --dump " + test::Q(dir / "t.tmp") + " --out ";
    const auto at = [&](const char* name) { return test::Q(dir / name); };
    // A command line is put together as command, destination, after: report and plot take their
    // input behind the destination, while the two converters have named it already and leave after
    // empty.
    const struct {
        bool tern3;
        std::string command;  // the destination is appended
        std::string after;
        std::vector<std::string> inputs;  // its inputs and hard links to them
    } writers[] = {
        {false, "report --out ", kvo, {at("a.kvo"), at("link.kvo")}},
        {false, "plot --out ", kvo, {at("a.kvo"), at("link.kvo")}},
        {false, dump2kvo, "", {at("p.par"), at("d.tmp"), at("link.tmp")}},
        {true, convert, "", {at("t.tmp")}},
    };
    for (const auto& w : writers) {
        // Every writer gets these three, followed by its own inputs; report, for example, is tried
        // on five destinations. On Linux, writing to /dev/full fails for lack of space, so the
        // expected wording shows that the refusal came from the kind of file and not from a failed
        // write.
        std::vector<std::pair<std::string, const char*>> destinations = {
            {at("folder"), "it is a folder"},
            {at("fifo"), "not a regular file"},
            {"/dev/full", "not a regular file"}};
        for (const auto& input : w.inputs) destinations.push_back({input, "it is the input"});
        for (const auto& [destination, said] : destinations) {
            const std::string args = w.command + destination + w.after;
            const CliRun r = w.tern3 ? test::RunTern3Cli(args, dir) : RunCli(args, dir);
            EXPECT_EQ(r.exitCode, 1) << args << ": " << r.err;
            EXPECT_NE(r.err.find(said), std::string::npos) << args << ": " << r.err;
            // All four inputs are compared after each run, not once at the end, so a failure names
            // the command that did the damage.
            for (const auto& [name, bytes] : before)
                EXPECT_EQ(test::ReadFile(dir / name), bytes) << args << " changed " << name;
        }
    }
    // A parameter read refuses to rewrite a file that is no parameter file.
    const CliRun r = RunCli(
        "probe params read --usb --sim --workdir " + test::Q(dir.Path()) + " --out" + kvo, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is not a settings or parameter file"), std::string::npos) << r.err;
    // a.kvo was given as --out, so a write before the check would show here.
    EXPECT_EQ(test::ReadFile(dir / "a.kvo"), before.at("a.kvo"));
    // A calibration whose results file cannot be written does not start.
    const CliRun cal = test::RunTern3Cli(
        "calibrate --usb --sim --count 10 --out " + test::Q(dir / "no" / "cal.txt"), dir);
    EXPECT_EQ(cal.exitCode, 1);
    EXPECT_NE(cal.err.find("cal.txt"), std::string::npos) << cal.err;
    // A calibration prints a line for each voltage step, so empty output means that no step was
    // done before the unwritable path was noticed.
    EXPECT_EQ(cal.out, "");
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

// Inputs refused, not guessed: a two-digit year, a [REPORT] Reference that is no level (named
// with its file and key), and an export whose source cannot be exported ends with exit 1.
TEST(KvoCliInputs, RefusedNotGuessed) {
    test::TempDir dir;
    test::WriteFile(
        dir / "a.kvo",
        test::DataFileText(test::SampleBlock(1),
                           {{test::MasterLine(1, 2, 26, 8, 0, 0), test::SensorLine(1, 60)},
                            {test::MasterLine(1, 2, 26, 8, 15, 0), test::SensorLine(1, 70)}}));
    // The leading space lets the path be appended to any command line below.
    const std::string file = " " + test::Q(dir / "a.kvo");
    for (const std::string command : {"report --from 14/12/26", "plot --out x.png --to 1/2/26",
                                      "series --channel 1 --from 01/02/26"}) {
        const CliRun r = RunCli(command + file, dir);
        EXPECT_EQ(r.exitCode, 2) << command;
        EXPECT_NE(r.err.find("is a day DD/MM/YYYY (a four-digit year)"), std::string::npos)
            << command << ": " << r.err;
    }
    // This is the day that 01/02/26 meant in the loop above, now with four digits, so it was the
    // form that was refused and not the day.
    EXPECT_EQ(RunCli("report --from 01/02/2026" + file, dir).exitCode, 0);

    test::WriteFile(dir / "kvo.ini", "[REPORT]\r\nReference=abc\r\n");
    const std::string inFolder = "cd " + test::Q(dir.Path()) + " && " + KVO_CLI_PATH +
                                 " report a.kvo >/dev/null 2>err; echo $? >code";
    // The command changes into the folder first, so that the relative a.kvo and the kvo.ini just
    // written are the ones in use.
    ASSERT_EQ(std::system(inFolder.c_str()), 0);
    EXPECT_EQ(test::ReadFile(dir / "code"), "1\n");
    EXPECT_NE(test::ReadFile(dir / "err").find("kvo.ini: [REPORT] Reference 'abc' is not a level"),
              std::string::npos)
        << test::ReadFile(dir / "err");
    CliRun r;
    EXPECT_EQ(RunCli("report --reference 200" + file, dir).exitCode, 0);
    // A bad reference on the command line gives code 2, whereas the bad one in kvo.ini gave 1,
    // because there the command line itself was right.
    EXPECT_EQ(RunCli("report --reference 2e6" + file, dir).exitCode, 2);

    std::filesystem::create_directory(dir / "out");
    const std::string text = test::ReadFile(dir / "a.kvo");
    test::WriteFile(dir / "bad.kvo", text.substr(0, text.size() - 5));  // no END: no .xls
    // The good a.kvo comes first in the list; its success must not hide that bad.kvo failed.
    r = RunCli("export --dest " + test::Q(dir / "out") + file + " " + test::Q(dir / "bad.kvo"),
               dir);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("could not be exported"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

// --help and --version of the programs without a display (over SSH, in a script, in a package
// build): usage on stdout, exit 0, nothing else touched; every subcommand of the tools answers
// --help with its own usage, and a usage error points there.
TEST(Help, EveryProgramAndSubcommandAnswersWithoutADisplay) {
    test::TempDir dir;
    const struct {
        std::string command;
        std::string said;
    } cases[] = {
        {std::string(KVO_GUI_PATH) + " --help", "Usage: kvo [--demo]"},
        {std::string(TERN3_GUI_PATH) + " --help", "Usage: tern3 [--demo]"},
        {std::string(KVO_GUI_PATH) + " --version", "kvo (KVO Supervisor) "},
        {std::string(TERN3_GUI_PATH) + " --version", "tern3 (TernView) "},
        {std::string(KVO_CLI_PATH) + " export --help", "  export [--raw]"},
        {std::string(KVO_CLI_PATH) + " probe init -h", "  probe init (--usb | --serial PORT)"},
        {std::string(TERN3_CLI_PATH) + " calibrate -h", "  calibrate --usb"},
    };
    for (const auto& c : cases) {
        // Removing the display variables makes a program that tries to open a window fail.
        // QT_QPA_PLATFORM goes too, so that a setting such as offscreen in the environment of the
        // test run cannot help it along.
        const std::string cmd = "cd " + test::Q(dir.Path()) +
                                " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                c.command + " >out 2>err; echo $? >code";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(test::ReadFile(dir / "code"), "0\n") << c.command << test::ReadFile(dir / "err");
        EXPECT_NE(test::ReadFile(dir / "out").find(c.said), std::string::npos)
            << c.command << ": " << test::ReadFile(dir / "out");
    }
    // The programs ran inside this folder, so a settings file saved on the way to printing the
    // help would be found here.
    EXPECT_FALSE(std::filesystem::exists(dir / "kvo.ini"));
    // x.kvo does not exist, yet the code is 2: the options are checked before any file is opened,
    // and the hint names the help of the subcommand, not the general one.
    const CliRun r = RunCli("export --decimal-separator 5 x.kvo", dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Try 'kvo-cli export --help'."), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kvo
