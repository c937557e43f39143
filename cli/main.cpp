// kvo-cli: the headless tool for data files and dumps.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"

namespace {

const char kHelp[] =
    "Usage: kvo-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  dump2kvo --params FILE.par --dump FILE --out FILE.kvo\n"
    "      Convert a raw memory dump into a data file, with the parameter block of FILE.par.\n"
    "\n"
    "Exit status: 0 success, 1 failure (message on stderr), 2 usage error.\n";

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
};

const Command kCommands[] = {
    {"dump2kvo", kvo::cli::RunDump2Kvo},
};

}  // namespace

int main(int argc, char** argv) {
    using namespace kvo::cli;
    if (argc < 2) {
        std::fputs(kHelp, stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        try {
            return c.run(args);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "kvo-cli %s: %s\nTry 'kvo-cli --help'.\n", c.name, e.what());
            return kExitUsage;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return kExitFailure;
        }
    }
    std::fprintf(stderr, "kvo-cli: unknown command '%s'\nTry 'kvo-cli --help'.\n", name.c_str());
    return kExitUsage;
}
