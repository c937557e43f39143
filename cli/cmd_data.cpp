// kvo-cli info, export and merge: what Open, Convert and Merge do, without windows.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"
#include "common/cp1252_table.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/parts.h"
#include "data/conversion_export.h"
#include "data/data_file.h"
#include "data/load_data_file.h"
#include "data/measurement_store.h"
#include "data/merge.h"
#include "display/chart_math.h"
#include "display/display_config.h"

namespace kvo::cli {

namespace {

std::string TimestampText(const std::optional<std::int64_t>& t) {
    // An empty store has no first or last timestamp and shows a dash.
    return t ? FormatDateTime(FromSeconds(*t), DateTimeFormat::DateTimeSeconds) : "-";
}

// A sequence's line: channel, slot, name, and the lowest, highest and mean of its `n` values
// (dashes for a sequence the file does not hold, or no value).
void PrintChannel(int channelNumber, int slot, const MeasurementStore::Statistics* st,
                  std::size_t n) {
    // Channel numbers start at 1 and the name table at 0. The names are in code page 1252 and are
    // converted, so the output is UTF-8.
    std::string line =
        std::to_string(channelNumber) + "\t" + std::to_string(slot) + "\t" +
        Cp1252ToUtf8(DefaultChannelNames()[static_cast<std::size_t>(channelNumber - 1)]);
    // The test for `n` also keeps the mean from dividing by zero.
    if (st == nullptr || n == 0) {
        line += "\t-\t-\t-";
    } else {
        line += "\t" + FormatGeneral(st->lo) + "\t" + FormatGeneral(st->hi) + "\t" +
                FormatGeneral(st->sum / static_cast<double>(n));
    }
    std::printf("%s\n", line.c_str());
}

// Every channel of the file with its statistics, worked out side by side.
void PrintChannels(const MeasurementStore& store) {
    // The list is complete before any part runs. The parts only read it, and its order is the
    // order of the printed lines.
    std::vector<MeasurementStore::Sequence> sequences;
    for (int c = 1; c <= kChannelCount; ++c) {
        // A sensor channel has one sequence for each sensor of the file; the others have one, in
        // slot 1.
        const int slots = IsSensorChannel(c) ? store.SensorCount() : 1;
        for (int s = 1; s <= slots; ++s) sequences.push_back({c, s});
    }
    // Sized in advance so that each part writes to its own range and needs no lock.
    std::vector<MeasurementStore::Statistics> stats(sequences.size());
    const std::size_t n = store.Count();
    if (n > 0) {
        // A few sequences a part: the store works out several of them side by side.
        constexpr std::size_t kPerPart = 8;
        // Rounds up, so a last incomplete group gets a part too: 20 sequences make (20 + 7) / 8 =
        // 3 parts, of 8, 8 and 4.
        RunParts((sequences.size() + kPerPart - 1) / kPerPart, [&](std::size_t p, const PartStop&) {
            const std::size_t first = p * kPerPart;
            const std::size_t count = std::min(kPerPart, sequences.size() - first);
            store.StatisticsOf(std::span(sequences).subspan(first, count), 0, n, &stats[first]);
        });
    }
    // Printed only after the parts are done, so the lines keep their order however the work was
    // divided.
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const auto [c, slot] = sequences[i];
        PrintChannel(c, slot, store.Holds(c, slot) ? &stats[i] : nullptr, n);
    }
}

}  // namespace

int RunInfo(const std::vector<std::string>& args) {
    // Prints a summary of the file and then one line for each channel and slot. The switch turns
    // off the end check that loading otherwise makes.
    const Arguments a(args, {}, {"--no-end-check"});
    if (a.Positional().size() != 1) throw UsageError("expected one data file");
    const std::filesystem::path file = a.Positional()[0];
    MeasurementStore store;
    ParameterBlock block;
    const LoadOutcome outcome = LoadForCommand(file, !a.Flag("--no-end-check"), store, block);
    const int n = store.SensorCount();
    std::printf("Layout: %d\nSensors: %d\nMeasurements: %zu\nFirst: %s\nLast: %s\n",
                outcome.headerLines, n, store.Count(),
                TimestampText(store.FirstTimestamp()).c_str(),
                TimestampText(store.LastTimestamp()).c_str());
    PrintChannels(store);
    return kExitOk;
}

int RunExport(const std::vector<std::string>& args) {
    const Arguments a(args, {"--dest", "--decimal-separator"},
                      {"--raw", "--calc", "--xlsx", "--csv"});
    if (a.Positional().empty()) throw UsageError("expected at least one data file");
    ConversionRequest request;
    for (const auto& p : a.Positional()) request.sources.emplace_back(p);
    // The flags combine; without any, the raw text and the calculated file as always.
    const bool any = a.Flag("--raw") || a.Flag("--calc") || a.Flag("--xlsx") || a.Flag("--csv");
    // Any format flag replaces the default pair: "--csv" alone writes just the CSV, while no flag
    // gives raw and calculated.
    request.raw = a.Flag("--raw") || !any;
    request.calculated = a.Flag("--calc") || !any;
    request.workbook = a.Flag("--xlsx");
    request.csv = a.Flag("--csv");
    // All results go to one folder, by default that of the first source, even when the other
    // sources lie elsewhere.
    request.destDir = a.Value("--dest").value_or(request.sources.front().parent_path().string());
    // A bare file name such as "a.kvo" has an empty parent path, which stands for the current
    // folder.
    if (request.destDir.empty()) request.destDir = ".";
    if (const auto sep = a.Value("--decimal-separator")) {
        // A digit, a sign, an exponent letter, a TAB or a line end would corrupt every number
        // or every column.
        const bool usable =
            sep->size() == 1 && static_cast<unsigned char>((*sep)[0]) > ' ' &&
            std::string_view("0123456789+-eE\x7f").find((*sep)[0]) == std::string_view::npos;
        // Comparing as unsigned lets a byte from 0x80 up pass, where a signed char would be
        // negative and fail. A separator of several bytes, such as a non-ASCII character in UTF-8,
        // fails the size test.
        if (!usable) {
            throw UsageError(
                "--decimal-separator takes one character that is not a digit, a sign, "
                "E, a blank or a control character");
        }
        request.decimalSeparator = (*sep)[0];
    }
    std::error_code ec;
    // The folder is not created: a mistyped name stops the run before any conversion starts.
    if (!std::filesystem::is_directory(request.destDir, ec)) {
        throw IoError("Destination folder " + request.destDir.string() + " does not exist");
    }
    // Has to live until the conversion is over, since it works only while it exists.
    const RemoveTemporariesOnSignal cleanUp;
    TerminalProgress bar("Converting");
    ConversionCallbacks callbacks;
    callbacks.progress = [&](int p) { bar.Update(p); };
    callbacks.warning = [&](const std::string& text) {
        // Ends the bar's line first, so the warning does not run into it; the next progress call
        // draws a new bar below.
        bar.Finish();
        std::fprintf(stderr, "warning: %s\n", text.c_str());
    };
    const ConversionReport report = RunConversion(request, callbacks);
    bar.Finish();
    // Only the paths written go to stdout, one on each line, so a script can read them. They are
    // listed even when other sources were skipped.
    for (const auto& p : report.written) std::printf("%s\n", p.string().c_str());
    // A source that could not be exported is a failure of the run, said on its warning line.
    if (!report.skipped.empty()) {
        std::fprintf(stderr, "%zu of the files could not be exported\n", report.skipped.size());
        return kExitFailure;
    }
    return kExitOk;
}

// Why `p` cannot be merged; empty when it can.
static std::string MergeSourceProblem(const std::filesystem::path& p) {
    // With the error code, a path that cannot be examined gives a status instead of an exception.
    std::error_code ec;
    const auto status = std::filesystem::status(p, ec);
    // The tests go from the general to the particular so that the message names the real reason.
    // The END line is looked for last, when the path is known to be a regular file.
    if (!std::filesystem::exists(status)) return "File " + p.string() + " does not exist";
    if (std::filesystem::is_directory(status)) return p.string() + " is a folder, not a data file";
    if (!std::filesystem::is_regular_file(status))
        return "File " + p.string() + " is not a regular file";
    if (!HasEndMarker(p))
        return "File " + p.string() + " is not a complete data file (no END line)";
    return {};
}

int RunMerge(const std::vector<std::string>& args) {
    const Arguments a(args, {"--dest"}, {"--force"});
    if (a.Positional().empty()) throw UsageError("expected at least one data file");
    // Files are taken in argument order until one is incomplete, as the window does.
    std::vector<std::filesystem::path> sources;
    std::string refused;
    for (const auto& arg : a.Positional()) {
        const std::filesystem::path p(arg);
        // Stops at the first refused file. With a and b complete and c not, a and b are merged,
        // anything after c is not looked at, and c is reported at the end with exit 1.
        refused = MergeSourceProblem(p);
        if (!refused.empty()) break;
        sources.push_back(p);
    }
    if (!refused.empty() && sources.empty()) throw Error(refused);
    // Taken before the sort, so the default destination is the folder of the first file on the
    // command line, not of the first in sorted order. The list is not empty here: without a
    // refused file there is at least one argument, and a refused first one has thrown.
    const std::filesystem::path firstTaken = sources.front();
    SortMergeList(sources);
    std::filesystem::path destDir = a.Value("--dest").value_or(firstTaken.parent_path().string());
    if (destDir.empty()) destDir = ".";
    // The name is built from the last file of the sorted list, so this has to come after the sort.
    const std::filesystem::path dest = MergeDestinationName(destDir, sources.back());
    std::error_code ec;
    // An existing destination is refused before the merge begins; the same choice is passed on to
    // MergeDataFiles.
    if (std::filesystem::exists(dest, ec) && !a.Flag("--force")) {
        throw Error("Destination file " + dest.string() + " already exists (--force replaces it)");
    }
    const RemoveTemporariesOnSignal cleanUp;
    TerminalProgress bar("Merging");
    const bool ok = MergeDataFiles(
        sources, dest, [&](int p) { bar.Update(p); },
        a.Flag("--force") ? ExistingDestination::Replace : ExistingDestination::Keep);
    bar.Finish();
    if (!ok) throw Error("File " + sources.front().string() + " is invalid");
    std::printf("%s\n", dest.string().c_str());
    // The merged file exists and its name is already on stdout, but the exit code still says that
    // not all files went in.
    if (!refused.empty()) {
        std::fprintf(stderr, "%s\n", refused.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace kvo::cli

namespace kvo::cli {

// Prints one channel's chart points, each as date and time, a TAB and the value. Options are
// checked first, then the file is loaded, the time range settled, the sequence copied and the
// points computed. Loading is done directly, without the progress bar of the other commands.
int RunSeries(const std::vector<std::string>& args) {
    const Arguments a(args, {"--channel", "--slot", "--sum", "--smooth", "--from", "--to"},
                      {"--peak-filter"});
    if (a.Positional().size() != 1) throw UsageError("expected one data file");
    auto number = [&](const char* name, std::int64_t dflt, std::int64_t lo, std::int64_t hi) {
        const auto v = a.Value(name);
        // The default is returned without the range check, which lets --channel use 0, outside its
        // range, as the sign that it was not given.
        if (!v) return dflt;
        std::int64_t n = 0;
        // Text that is not a whole number and a number out of range get the same message, with
        // both limits in it.
        if (!TryParseInteger(*v, n) || n < lo || n > hi) {
            throw UsageError(std::string(name) + " takes a whole number from " +
                             std::to_string(lo) + " to " + std::to_string(hi));
        }
        return n;
    };
    const int channelNumber = static_cast<int>(number("--channel", 0, 1, kChannelCount));
    if (channelNumber == 0) throw UsageError("missing option --channel");
    // The limit here is what a store can have at most; whether this file holds the slot is tested
    // after loading.
    const int slot = static_cast<int>(number("--slot", 1, 1, MeasurementStore::kSlotCount));
    const int summed = static_cast<int>(number("--sum", 1, 1, 1'000'000));
    const int smooth = static_cast<int>(number("--smooth", 1, 1, 1'000'000));
    // Called only for the error they throw on a malformed day, before the file is loaded. The
    // option's text itself goes into the configuration below.
    a.Day("--from");
    a.Day("--to");

    MeasurementStore store;
    ParameterBlock block;
    if (const LoadOutcome outcome = LoadDataFile(a.Positional()[0], true, store, block);
        outcome.result != LoadResult::Loaded) {
        throw Error("Invalid file " + a.Positional()[0] + ": " + outcome.reason.English());
    }

    // As the Display window: a date equal to the first (last) record's date keeps that
    // record's exact time; any other date means 00:00 of that day.
    DisplayConfig config;
    const auto first = store.FirstTimestamp(), last = store.LastTimestamp();
    config.allFrom = first ? FormatDateTime(FromSeconds(*first), DateTimeFormat::Date) : "";
    config.allTo = last ? FormatDateTime(FromSeconds(*last), DateTimeFormat::Date) : "";
    // A single given bound is enough to leave the whole-file mode; the other one then falls back
    // to the file's first or last date.
    config.displayAll = !a.Value("--from") && !a.Value("--to");
    config.selectionFrom = a.Value("--from").value_or(config.allFrom);
    config.selectionTo = a.Value("--to").value_or(config.allTo);
    const TimeRange range = DisplayRange(config, store);

    // The sequence copied: the series is computed from all of it.
    std::vector<double> values(store.Holds(channelNumber, slot) ? store.Count() : 0);
    // `values` has one place for each measurement, or none when the file does not hold the
    // sequence.
    store.CopyValues(channelNumber, slot, 0, values);
    // Nothing copied from a store that has measurements means that the sequence is missing. An
    // empty store is not an error here.
    if (values.empty() && store.Count() > 0) {
        throw Error("File " + a.Positional()[0] +
                    (IsSensorChannel(channelNumber) ? " has no sensor " + std::to_string(slot)
                                                    : ": channel " + std::to_string(channelNumber) +
                                                          " is the master's (slot 1)"));
    }
    const auto times = store.Timestamps();
    // Summing, smoothing and the peak filter apply only to channels up to kBattery; the channels
    // after it are drawn as steps, and those options have no effect on them.
    const std::vector<ChartPoint> points =
        channelNumber <= channel::kBattery
            ? LinePoints(values, times, summed, smooth, a.Flag("--peak-filter"), range.start,
                         range.end)
            : StepPoints(values, times, range.start, range.end);
    std::string out;
    for (const ChartPoint& p : points) {
        AppendDateTime(out, FromSeconds(p.t), DateTimeFormat::DateTimeSeconds);
        out += '\t';
        AppendGeneral(out, p.v);
        out += '\n';
        // Written out each time the text passes 65536 bytes, so a long series is not held in
        // memory as text a second time.
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // Writes what is left since the last full block.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
}

}  // namespace kvo::cli
