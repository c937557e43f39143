// LoadDataFile: a data file into the measurement store and the parameter block.

#include "data/load_data_file.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/parts.h"
#include "common/text_fields.h"
#include "data/data_file.h"
#include "data/line_reader.h"
#include "data/measurement_store.h"
#include "data/unit_line.h"

namespace kvo {

namespace {

// Reads until a line contains `mark`; false at the end of the file.
bool SkipTo(LineReader& in, std::string_view mark) {
    std::string_view line;
    while (in.Next(line)) {
        if (LineContains(line, mark)) return true;
    }
    return false;
}

// What the parts of one load share.
struct LoadContext {
    std::filesystem::path path;
    FileIdentity identity;  // of the file the load opened first
    int sensors = 0;
    std::uint64_t linesPerBlock = 0;  // N + 1 unit lines and the separator
    std::uint64_t blocks = 0;         // counted before the parts start
    const MeasurementStore* store = nullptr;
    MeasurementStore::RawWriter writer;
    bool check = false;  // a coefficient can fail: each line's values computed as it is read
    std::atomic<std::uint64_t> done{0};  // blocks processed, for progress
};

// A part of the measurements: the blocks whose first line starts in [begin, end). The parts
// run in file order, so the first error a reading from the top would meet is the one reported
// (an error in a part's first line, cut by the split, belongs to the part before it too, which
// reaches that line first).
struct Part {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t lineFeedsBefore = 0;  // line feeds between the first measurement line and begin
    std::uint64_t lineFeeds = 0;        // line feeds in [begin, end)
};

bool IsSkipped(std::string_view line) {
    return line.empty() || line == kEndMark;
}

// One block, its first line already read: the master line, N sensor lines (missing ones
// empty), the separator line, their integers into the store. A sensor line belongs to the
// master line of its own block only; after a sensor line that does not convert, the block's
// later sensor lines are dropped.
void StoreBlock(LoadContext& ctx, LineReader& in, std::string_view line, std::uint64_t b) {
    const MeasurementStore& store = *ctx.store;
    MeasurementStore::RawWriter& w = ctx.writer;
    std::int64_t v[16];
    bool masterOk = false;
    if (!IsSkipped(line) && ParseUnitLinePadded(line, v)) {
        if (const std::optional<DateTime> dt = MasterLineTime(v)) {
            w.PutTime(b, ToSeconds(*dt));
            const MasterFields m = DecodeMasterLine(v);
            if (ctx.check) store.CheckFormulas(m);
            w.PutMaster(b, m);
            masterOk = true;
        }
    }
    if (!masterOk) w.PutNoMaster(b);
    bool bad = false;
    for (int u = 1; u <= ctx.sensors; ++u) {
        if (!in.Next(line)) line = {};
        if (!masterOk) continue;
        if (!bad && !IsSkipped(line)) {
            if (ParseUnitLinePadded(line, v)) {
                const SensorFields f = DecodeSensorLine(v);
                if (ctx.check) store.CheckFormulas(u, f);
                w.PutSensor(b, u, f);
                continue;
            }
            bad = true;
        }
        w.PutNoSensor(b, u);
    }
    in.Next(line);  // the separator line, not examined
}

// Loads one part, until it is told to stop.
void LoadPart(LoadContext& ctx, const Part& part, bool first, const PartStop& stop) {
    LineReader in(ctx.path);
    if (in.Identity() != ctx.identity)
        throw IoError("File " + ctx.path.string() + " was replaced while it was read");
    std::string_view line;
    std::uint64_t index = part.lineFeedsBefore;  // of the first line starting at or after begin
    if (first) {
        in.Seek(part.begin);
    } else {
        in.Seek(part.begin - 1);
        if (!in.Next(line)) return;
        if (in.Position() > part.begin) ++index;
    }
    const std::uint64_t l = ctx.linesPerBlock;
    for (std::uint64_t skip = (l - index % l) % l; skip > 0; --skip, ++index) {
        if (!in.Next(line)) return;
    }
    std::uint64_t b = index / l;
    std::uint64_t sinceTick = 0;
    while (in.Position() < part.end) {
        if (!in.Next(line) || b >= ctx.blocks) break;  // the file changed since it was counted
        StoreBlock(ctx, in, line, b);
        ++b;
        if (++sinceTick == 1024) {
            ctx.done.fetch_add(sinceTick, std::memory_order_relaxed);
            sinceTick = 0;
            if (stop()) return;
        }
    }
    ctx.done.fetch_add(sinceTick, std::memory_order_relaxed);
}

// The byte at `offset`; a line feed when there is none.
char ByteAt(const std::filesystem::path& path, std::uint64_t offset, const FileIdentity& identity) {
    LineReader in(path);
    if (in.Identity() != identity)
        throw IoError("File " + path.string() + " was replaced while it was read");
    in.Seek(offset);
    std::string_view line;
    if (!in.Next(line)) return '\n';
    return line.empty() ? '\n' : line.front();
}

int IntegerField(const ParameterBlock& block, int unit, int index) {
    const std::string& text = block.Field(unit, index);
    std::int64_t v = 0;
    if (!TryParseInteger(text, v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max()) {
        if (unit > 0) {
            throw ConversionError(Message(
                KVO_TR_NOOP("kvo::Messages", "%1 of sensor %2: '%3' is not a valid integer value"),
                {std::string(KeyOf(unit, index)), unit, text}));
        }
        throw ConversionError(
            Message(KVO_TR_NOOP("kvo::Messages", "%1: '%2' is not a valid integer value"),
                    {std::string(KeyOf(unit, index)), text}));
    }
    return static_cast<int>(v);
}

// Parts for `bytes` of measurements: one per core, none smaller than a few megabytes.
int AutomaticParts(std::uint64_t bytes) {
    const std::uint64_t bySize = bytes / (4u << 20) + 1;
    return static_cast<int>(std::min<std::uint64_t>({CoreCount(), bySize, 8}));
}

// The HEADER section: units 0..N into the block, their configurations into the store; N.
// The HEADER section, the reader just after its HEADER line: units 0..N into the block, their
// configurations into the store; N. A field that does not convert is named with its line.
int ReadHeader(LineReader& in, int headerLines, ParameterBlock& block, MeasurementStore& store) {
    const std::uint64_t start = in.Position();
    int unit = 0, index = master_field::kConfigProbe;
    try {
        ReadHeaderUnit(in, block, 0, headerLines);
        IntegerField(block, 0, index);
        index = master_field::kNSlaves;
        const int n = block.SensorCount();
        index = sensor_field::kConfigSensor;
        for (unit = 1; unit <= n; ++unit) {
            ReadHeaderUnit(in, block, unit, headerLines);
            store.SetSensorConfiguration(unit, IntegerField(block, unit, index));
        }
        for (int s = n + 1; s <= MeasurementStore::kSlotCount; ++s)
            store.SetSensorConfiguration(s, 0);
        return n;
    } catch (const Error& e) {
        // Counted only now: the line number costs nothing while all goes well.
        const std::uint64_t line = CountLineFeeds(in.Path(), 0, start, in.Identity()) + 1 +
                                   static_cast<std::uint64_t>(unit * headerLines + index);
        const std::string key(KeyOf(unit, index));
        const std::string what = e.what();
        throw ConversionError("line " + std::to_string(line) + ": " +
                              (what.find(key) == std::string::npos ? key + ": " : "") + what);
    }
}

// The measurements [dataStart, size) cut into `parts` of about equal size, each with the
// number of lines before it (a count of line feeds, side by side); and the number of lines.
std::vector<Part> SplitMeasurements(const std::filesystem::path& path, const FileIdentity& identity,
                                    std::uint64_t dataStart, std::uint64_t size, int parts,
                                    std::uint64_t& lines) {
    const std::uint64_t bytes = size - dataStart;
    const auto count = static_cast<std::uint64_t>(parts);
    std::vector<Part> split(static_cast<std::size_t>(parts));
    for (std::uint64_t p = 0; p < count; ++p) {
        split[p].begin = dataStart + bytes * p / count;
        split[p].end = dataStart + bytes * (p + 1) / count;
    }
    RunParts(split.size(), [&](std::size_t p, const PartStop&) {
        split[p].lineFeeds = CountLineFeeds(path, split[p].begin, split[p].end, identity);
    });
    lines = 0;
    for (Part& part : split) {
        part.lineFeedsBefore = lines;
        lines += part.lineFeeds;
    }
    if (bytes > 0 && ByteAt(path, size - 1, identity) != '\n')
        ++lines;  // a last line without a line end
    return split;
}

// Loads the parts side by side, reporting progress; false when cancelled.
bool LoadParts(LoadContext& ctx, const std::vector<Part>& split, const ProgressCallback& progress,
               const CancelCheck& cancel) {
    int lastPercent = -1;
    PartsOptions options;
    options.poll = [&] {
        const std::uint64_t done = ctx.done.load(std::memory_order_relaxed);
        const int percent =
            ctx.blocks == 0
                ? 0
                : static_cast<int>(std::min<std::uint64_t>(100, done * 100 / ctx.blocks));
        if (progress && percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
        return !(cancel && cancel());
    };
    const bool completed = RunParts(
        split.size(),
        [&](std::size_t p, const PartStop& stop) { LoadPart(ctx, split[p], p == 0, stop); },
        options);
    if (completed && progress && lastPercent != 100) progress(100);
    return completed;
}

LoadOutcome Load(const std::filesystem::path& path, bool checkEnd, MeasurementStore& store,
                 ParameterBlock& block, const ProgressCallback& progress, const CancelCheck& cancel,
                 int parts) {
    LoadOutcome outcome;
    store.ClearStore();
    LineReader in(path);

    outcome.headerLines = DetectHeaderLines(in);
    auto refuse = [&](const char* reason) {
        outcome.reason = Message(reason);
        return outcome;
    };
    if (outcome.headerLines == 64 && checkEnd && !HasEndMarker(path)) {
        return refuse(KVO_TR_NOOP(
            "kvo::Messages", "no END line: the file is not complete (Import opens it as it is)"));
    }
    if (!SkipTo(in, kHeaderMark))
        return refuse(KVO_TR_NOOP("kvo::Messages", "no HEADER line: not a data file"));
    const int n = ReadHeader(in, outcome.headerLines, block, store);
    if (!SkipTo(in, kMeasurementsMark))
        return refuse(KVO_TR_NOOP("kvo::Messages", "no MEASUREMENTS line: not a data file"));

    // The measurements are split into parts of about equal size, loaded side by side. Blocks
    // are found by position (N + 2 lines each), so every part first needs the number of lines
    // before it.
    const std::uint64_t dataStart = in.Position();
    const std::uint64_t size = std::max(in.Size(), dataStart);
    if (parts <= 0) parts = AutomaticParts(size - dataStart);
    std::uint64_t lines = 0;
    const std::vector<Part> split =
        SplitMeasurements(path, in.Identity(), dataStart, size, parts, lines);

    auto ctx = std::make_unique<LoadContext>();
    ctx->path = path;
    ctx->identity = in.Identity();
    ctx->sensors = n;
    ctx->linesPerBlock = static_cast<std::uint64_t>(n + 2);
    ctx->blocks = (lines + ctx->linesPerBlock - 1) / ctx->linesPerBlock;
    // The raw columns, with a copy of the block's coefficients.
    store.PrepareRaw(n, static_cast<std::size_t>(ctx->blocks), block);
    ctx->store = &store;
    ctx->check = store.FormulasCanFail();
    ctx->writer = store.Writer();

    if (!LoadParts(*ctx, split, progress, cancel)) {
        outcome.result = LoadResult::Cancelled;
        return outcome;
    }
    outcome.blocks = ctx->blocks;
    // A last block that the end of the file cut before all its sensor lines (N + 2 lines make
    // a block; the separator may be missing): its missing values would be zeros nobody
    // measured. Dropped and reported.
    const std::uint64_t rest = lines % ctx->linesPerBlock;
    MeasurementStore::RawWriter& w = ctx->writer;
    const auto blocks = static_cast<std::size_t>(ctx->blocks);
    if (rest != 0 && rest <= static_cast<std::uint64_t>(n) && blocks > 0 &&
        w.Measured(blocks - 1)) {
        w.PutNoMaster(blocks - 1);
        outcome.lastBlockCut = true;
    }
    for (std::size_t b = 0; b < blocks && outcome.firstDropped.size() < 5; ++b) {
        if (!w.Measured(b)) outcome.firstDropped.push_back(b);
    }
    store.KeepBlocks(blocks);
    const std::size_t count = store.Count();
    if (count > 0) {
        store.SetFirstTimestamp(store.Timestamp(0));
        store.SetLastTimestamp(store.Timestamp(count - 1));
    }
    outcome.result = LoadResult::Loaded;
    return outcome;
}

}  // namespace

void ReadHeaderUnit(LineReader& in, ParameterBlock& block, int unit, int lines) {
    std::string_view line;
    for (int i = 0; i < kFieldCount; ++i) {
        if (i < lines) {
            if (!in.Next(line)) line = {};
            block.SetField(unit, i, std::string(FieldValue(line)));
        } else {
            block.SetField(unit, i, std::string());
        }
    }
    if (lines == 32 && unit == 0) {
        // The older layout keeps the comment in field 31.
        block.SetField(0, master_field::kComments, block.Field(0, 31));
        block.SetField(0, 31, std::string());
    }
}

LoadOutcome LoadDataFile(const std::filesystem::path& path, bool checkEnd, MeasurementStore& store,
                         ParameterBlock& block, const ProgressCallback& progress,
                         const CancelCheck& cancel, int parts) {
    try {
        LoadOutcome outcome = Load(path, checkEnd, store, block, progress, cancel, parts);
        if (outcome.result != LoadResult::Loaded) store.ClearStore();
        return outcome;
    } catch (const ConversionError& e) {
        store.ClearStore();
        throw ConversionError("File " + path.string() + ": " + e.what());
    } catch (const ArithmeticError& e) {
        store.ClearStore();
        throw ArithmeticError("File " + path.string() + ": " + e.what());
    } catch (...) {
        store.ClearStore();
        throw;
    }
}

}  // namespace kvo
