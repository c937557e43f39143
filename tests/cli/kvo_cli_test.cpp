// Runs the real kvo-cli binary and checks exit codes, messages and files.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "data/data_file.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

CliRun RunCli(const std::string& args, const TempDir& dir) {
    const auto errPath = dir / "stderr.txt";
    const std::string cmd =
        std::string(KVO_CLI_PATH) + " " + args + " 2>'" + errPath.string() + "'";
    CliRun r{};
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFile(errPath);
    return r;
}

std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

ParameterBlock TwoSensorBlock() {
    ParameterBlock b;
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) b.SetField(u, i, "v" + std::to_string(i));
    b.SetField(0, master_field::kNSlaves, "2");
    b.SetField(0, master_field::kComments, "Cave \xE9t\xE9");
    return b;
}

TEST(KvoCli, Dump2KvoWritesTheSameFileAsTheLibrary) {
    TempDir dir;
    TwoSensorBlock().SaveParameterFile(dir / "p.par");
    std::string dump;
    for (int i = 0; i < 48 * 3; ++i) dump += static_cast<char>(i * 7);
    WriteFile(dir / "meas.tmp", dump);
    const CliRun r = RunCli("dump2kvo --params " + Q(dir / "p.par") + " --dump " +
                             Q(dir / "meas.tmp") + " --out " + Q(dir / "out.kvo"),
                         dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ConvertRawDump(dir.Path(), TwoSensorBlock());
    EXPECT_EQ(ReadFile(dir / "out.kvo"), ReadFile(dir / "meas.kvo"));
}

TEST(KvoCli, Dump2KvoWarnsAboutAPartialRecord) {
    TempDir dir;
    TwoSensorBlock().SaveParameterFile(dir / "p.par");
    WriteFile(dir / "d.bin", std::string(48 + 10, '\0'));
    const CliRun r = RunCli("dump2kvo --params " + Q(dir / "p.par") + " --dump " + Q(dir / "d.bin") +
                             " --out " + Q(dir / "out.kvo"),
                         dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.err.find("10 trailing bytes"), std::string::npos) << r.err;
}

TEST(KvoCli, FailuresAndUsage) {
    TempDir dir;
    TwoSensorBlock().SaveParameterFile(dir / "p.par");
    ParameterBlock badN = TwoSensorBlock();
    badN.SetField(0, master_field::kNSlaves, "two");
    badN.SaveParameterFile(dir / "bad.par");
    WriteFile(dir / "d.bin", std::string(48, '\0'));
    WriteFile(dir / "good.kvo", "precious");

    const struct {
        std::string args;
        int code;
        std::string needle;
    } cases[] = {
        {"dump2kvo --params " + Q(dir / "p.par") + " --dump " + Q(dir / "none.bin") + " --out " +
             Q(dir / "good.kvo"),
         1, "none.bin"},
        {"dump2kvo --params " + Q(dir / "missing.par") + " --dump " + Q(dir / "d.bin") +
             " --out " + Q(dir / "good.kvo"),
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
        if (c.code == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    EXPECT_EQ(ReadFile(dir / "good.kvo"), "precious");
}

TEST(KvoCli, HelpListsTheCommands) {
    TempDir dir;
    const CliRun r = RunCli("--help", dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("dump2kvo"), std::string::npos);
}

}  // namespace
}  // namespace kvo
