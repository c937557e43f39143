// kvo-cli plot: the charts of a data file as the Display window draws them, into a picture, a
// PDF page or an SVG drawing, without a screen.

#include <cstdio>
#include <filesystem>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/safe_file.h"
#include "data/load_data_file.h"
#include "display/chart_export.h"

namespace kvo::cli {

namespace {

struct Size {
    int width = 1200, height = 800;
};

Size SizeOption(const std::optional<std::string>& text) {
    Size s;
    if (!text) return s;
    const auto x = text->find('x');
    std::int64_t w = 0, h = 0;
    if (x == std::string::npos || !TryParseInteger(text->substr(0, x), w) ||
        !TryParseInteger(text->substr(x + 1), h) || w < 200 || h < 150 || w > 8000 || h > 8000)
        throw UsageError("--size is WIDTHxHEIGHT, from 200x150 to 8000x8000");
    s.width = static_cast<int>(w);
    s.height = static_cast<int>(h);
    return s;
}

}  // namespace

int RunPlot(const std::vector<std::string>& args) {
    const Arguments a(args, {"--window-config", "--from", "--to", "--size", "--out"}, {});
    if (a.Positional().size() != 1) throw UsageError("expected one data file");
    const std::filesystem::path out = a.Required("--out");
    const Size size = SizeOption(a.Value("--size"));
    a.Day("--from");  // checked before the file is read
    a.Day("--to");
    const std::filesystem::path file = a.Positional()[0];
    GuardOutput(out, {file, a.Value("--window-config").value_or(std::string())});
    MeasurementStore store;
    ParameterBlock block;
    LoadForCommand(file, true, store, block);

    // The window settings of the given kvo.ini, or a first look at the file.
    DisplayConfig config = DisplayConfig::FirstLook(store.SensorCount());
    if (const auto ini = a.Value("--window-config")) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*ini, ec))
            throw IoError("Cannot open settings file " + *ini);
        config = DisplayConfig::LoadOrFirstLook(*ini, store.SensorCount());
    }
    config.SetWholeRange(store);
    if (a.Value("--from") || a.Value("--to")) {
        config.displayAll = false;
        if (const auto from = a.Value("--from")) config.selectionFrom = *from;
        if (const auto to = a.Value("--to")) config.selectionTo = *to;
    }
    const ChartPicture picture(store, block, config, size.width, size.height);
    picture.Save(out);
    std::printf("%s\n", out.string().c_str());
    return kExitOk;
}

}  // namespace kvo::cli
