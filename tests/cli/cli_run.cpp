/*
 * Runs the programs under test through the shell and returns their exit code, standard output and
 * standard error. RunCli, RunProgram and RunTern3Cli differ only in the program they pass to Run,
 * which reads the output from a pipe and the errors from a file in the caller's folder. Arguments
 * are pasted in unquoted, so paths go through Q first.
 */
#include "tests/cli/cli_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace kvo::test {

namespace {

CliRun Run(const char* program, const std::string& args, const TempDir& dir) {
    const auto errPath = dir / "stderr.txt";
    const std::string cmd = std::string(program) + " " + args + " 2>'" + errPath.string() + "'";
    CliRun r{};
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // The pipe is drained before pclose waits, since a program blocked on a full pipe would never
    // end.
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace

CliRun RunCli(const std::string& args, const TempDir& dir) {
    return Run(KVO_CLI_PATH, args, dir);
}

CliRun RunProgram(const std::filesystem::path& program, const std::string& args,
                  const TempDir& dir) {
    return Run(Q(program).c_str(), args, dir);
}

CliRun RunTern3Cli(const std::string& args, const TempDir& dir) {
    return Run(TERN3_CLI_PATH, args, dir);
}

std::string Q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

ParameterBlock TwoSensorBlock() {
    ParameterBlock b;
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) b.SetField(u, i, "v" + std::to_string(i));
    b.SetField(0, master_field::kNSlaves, "2");
    b.SetField(0, master_field::kComments, "Cave \xE9t\xE9");
    return b;
}

}  // namespace kvo::test
