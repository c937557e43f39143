/*
 * Turns a raw probe dump into a data file: the arguments and the output path are checked first,
 * then the parameter file fills the block that the conversion works with, and the percentages the
 * conversion reports drive a terminal bar.
 */
#include <cstdio>
#include <filesystem>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "common/errors.h"
#include "common/safe_file.h"
#include "data/data_file.h"

namespace kvo::cli {

int RunDump2Kvo(const std::vector<std::string>& args) {
    const Arguments a(args, {"--params", "--dump", "--out"}, {});
    if (!a.Positional().empty()) throw UsageError("unexpected argument " + a.Positional()[0]);
    const std::filesystem::path params = a.Required("--params");
    const std::filesystem::path dump = a.Required("--dump");
    const std::filesystem::path out = a.Required("--out");
    GuardOutput(out, {params, dump});

    // A parameter file that is not there is a mistake here, not "all fields 0".
    std::error_code ec;
    if (!std::filesystem::is_regular_file(params, ec)) {
        throw IoError("Cannot open parameter file " + params.string());
    }
    ParameterBlock block;
    block.LoadParameterFile(params);

    TerminalProgress bar("Converting");
    const DumpConversionResult r =
        ConvertRawDump(dump, out, block, [&](int percent) { bar.Update(percent); });
    bar.Finish();
    // A dump that ends inside a record still counts as converted: the leftover bytes are reported
    // on stderr and the exit code stays kExitOk, so a script sees success.
    if (r.droppedBytes != 0) {
        std::fprintf(stderr,
                     "warning: %s ends with a partial record; %llu trailing bytes not converted\n",
                     dump.string().c_str(), static_cast<unsigned long long>(r.droppedBytes));
    }
    return kExitOk;
}

}  // namespace kvo::cli
