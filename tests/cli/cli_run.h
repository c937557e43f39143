#pragma once
// Runs the real kvo-cli and tern3-cli binaries for the command-line tests.

#include <filesystem>
#include <string>

#include "params/parameter_block.h"
#include "tests/support/temp_dir.h"

namespace kvo::test {

struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

// kvo-cli with `args` (already quoted), its standard error kept in `dir`.
CliRun RunCli(const std::string& args, const TempDir& dir);
// Any program, the same way.
CliRun RunProgram(const std::filesystem::path& program, const std::string& args,
                  const TempDir& dir);
// tern3-cli, the same way.
CliRun RunTern3Cli(const std::string& args, const TempDir& dir);
// A path quoted for the shell.
std::string Q(const std::filesystem::path& p);
// A parameter block of two sensors, every field filled.
ParameterBlock TwoSensorBlock();

}  // namespace kvo::test
