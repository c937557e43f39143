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

// The temperature formula over all 65536 raw codes, computed once.
const double* TemperatureTable() {
    static const std::unique_ptr<double[]> table = [] {
        auto t = std::make_unique<double[]>(65536);
        for (int raw = 0; raw < 65536; ++raw)
            t[static_cast<std::size_t>(raw)] = CalcTemperature(raw);
        return t;
    }();
    return table.get();
}

// The sequences one sensor line writes.
struct SensorColumns {
    SensorColumns() = default;
    SensorColumns(MeasurementStore& store, int u)
        : pulses(store.MutableValues(channel::kRadonPulses, u)),
          bq(store.MutableValues(channel::kRadonBq, u)),
          pluvio(store.MutableValues(channel::kPluviometer, u)),
          temperature(store.MutableValues(channel::kTemperature, u)),
          pressure(store.MutableValues(channel::kPressure, u)),
          humidity(store.MutableValues(channel::kHumidity, u)),
          supply(store.MutableValues(channel::kSupply, u)),
          shocks(store.MutableValues(channel::kShocks, u)) {}
    double* pulses = nullptr;
    double* bq = nullptr;
    double* pluvio = nullptr;
    double* temperature = nullptr;
    double* pressure = nullptr;
    double* humidity = nullptr;
    double* supply = nullptr;
    double* shocks = nullptr;
};

// Where a block's values go; indexed by block, compacted once every part is done.
struct Targets {
    std::int64_t* timestamps = nullptr;
    std::uint8_t* valid = nullptr;  // 1 when the block's master line gave a measurement
    double* battery = nullptr;
    double* status[12] = {};
    double* reset = nullptr;
    double* ftp = nullptr;
    std::vector<SensorColumns> sensors;  // 1..N
};

// What the parts of one load share.
struct LoadContext {
    std::filesystem::path path;
    FileIdentity identity;  // of the file the load opened first
    int sensors = 0;
    std::uint64_t linesPerBlock = 0;  // N + 1 unit lines and the separator
    std::uint64_t blocks = 0;         // counted before the parts start
    const Formulas* formulas = nullptr;
    bool ready = false;  // no formula can fail: see Formulas::Ready
    const double* temperature = nullptr;
    double supply[256] = {};
    Targets targets;
    double Temperature(std::int64_t raw) const {
        return raw >= 0 && raw < 65536 ? temperature[raw] : CalcTemperature(raw);
    }
    double Supply(std::int64_t raw) const {
        return raw >= 0 && raw < 256 ? supply[raw] : CalcSupply(raw);
    }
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

// The sensor values that need no coefficient (the temperature already converted).
void StorePlainSensorValues(const LoadContext& ctx, const SensorColumns& col, std::size_t b, int u,
                            const SensorFields& r, double temperature) {
    col.pluvio[b] = static_cast<double>(r.pluvio);
    col.temperature[b] = temperature;
    col.humidity[b] = static_cast<double>(r.humidity);
    col.supply[b] = ctx.Supply(r.supply);
    col.shocks[b] = (r.flags & 2) ? u : 0;
}

bool IsSkipped(std::string_view line) {
    return line.empty() || line == kEndMark;
}

// The raw sensor values of consecutive blocks, converted a column at a time when no formula
// can fail: the iterations of such a loop do not wait for each other's divisions.
class SensorBatch {
  public:
    static constexpr std::size_t kBlocks = 256;

    explicit SensorBatch(int sensors)
        : sensors_(sensors),
          raw_(static_cast<std::size_t>(sensors + 1) * kBlocks),
          state_(static_cast<std::size_t>(sensors + 1) * kBlocks) {}

    // Entry for block b (the one after the previous entry's, unless the batch is empty).
    std::size_t Add(std::uint64_t b) {
        if (size_ == 0) first_ = b;
        return size_++;
    }
    bool Full() const { return size_ == kBlocks; }
    // Sensor u's line of entry i: its values, or nothing (the channels read 0).
    void Set(int u, std::size_t i, const SensorFields& fields) {
        raw_[Slot(u, i)] = fields;
        state_[Slot(u, i)] = 1;
    }
    void Clear(int u, std::size_t i) { state_[Slot(u, i)] = 0; }

    void Flush(const LoadContext& ctx);

  private:
    static std::size_t Slot(int u, std::size_t i) {
        return static_cast<std::size_t>(u) * kBlocks + i;
    }

    int sensors_;
    std::vector<SensorFields> raw_;
    std::vector<std::uint8_t> state_;
    std::uint64_t first_ = 0;
    std::size_t size_ = 0;
};

void SensorBatch::Flush(const LoadContext& ctx) {
    const Formulas& f = *ctx.formulas;
    for (int u = 1; u <= sensors_; ++u) {
        const SensorColumns& col = ctx.targets.sensors[static_cast<std::size_t>(u)];
        const SensorFields* raw = &raw_[Slot(u, 0)];
        const std::uint8_t* state = &state_[Slot(u, 0)];
        for (std::size_t i = 0; i < size_; ++i) {
            const std::size_t b = static_cast<std::size_t>(first_ + i);
            if (!state[i]) {
                col.pulses[b] = col.bq[b] = col.pluvio[b] = col.temperature[b] = 0.0;
                col.pressure[b] = col.humidity[b] = col.supply[b] = col.shocks[b] = 0.0;
                continue;
            }
            const SensorFields& r = raw[i];
            f.ReadyRadon(r.count, u, col.pulses[b], col.bq[b]);
            const double temp = ctx.Temperature(r.temperature);
            col.pressure[b] = f.ReadyPressure(r.pressure, u, temp);
            StorePlainSensorValues(ctx, col, b, u, r, temp);
        }
    }
    size_ = 0;
}

// One block, its first line already read: the master line, N sensor lines (missing ones
// empty), the separator line. A sensor line belongs to the master line of its own block only;
// after a sensor line that does not convert, the block's later sensor lines are dropped.
void StoreBlock(LoadContext& ctx, LineReader& in, std::string_view line, std::uint64_t b,
                SensorBatch* batch) {
    const Formulas& f = *ctx.formulas;
    Targets& t = ctx.targets;
    std::int64_t v[16];
    bool masterOk = false;
    if (!IsSkipped(line) && ParseUnitLinePadded(line, v)) {
        if (const std::optional<DateTime> dt = MasterLineTime(v)) {
            const MasterFields m = DecodeMasterLine(v);
            t.timestamps[b] = ToSeconds(*dt);
            t.battery[b] = f.CalcBattery(m.battery);
            for (int bit = 0; bit < 12; ++bit)
                t.status[bit][b] = static_cast<double>((m.status >> bit) & 1);
            t.reset[b] = static_cast<double>(m.reset);
            t.ftp[b] = static_cast<double>(m.ftp);
            masterOk = true;
        }
    }
    t.valid[b] = masterOk ? 1 : 0;
    bool bad = false;
    if (batch != nullptr) {
        const std::size_t i = batch->Add(b);
        for (int u = 1; u <= ctx.sensors; ++u) {
            if (!in.Next(line)) line = {};
            if (masterOk && !bad && !IsSkipped(line)) {
                if (ParseUnitLinePadded(line, v)) {
                    batch->Set(u, i, DecodeSensorLine(v));
                    continue;
                }
                bad = true;
            }
            batch->Clear(u, i);
        }
        in.Next(line);  // the separator line, not examined
        if (batch->Full()) batch->Flush(ctx);
        return;
    }
    for (int u = 1; u <= ctx.sensors; ++u) {
        if (!in.Next(line)) line = {};
        if (!masterOk) continue;
        SensorColumns& col = t.sensors[static_cast<std::size_t>(u)];
        if (!bad && !IsSkipped(line)) {
            if (ParseUnitLinePadded(line, v)) {
                const SensorFields r = DecodeSensorLine(v);
                f.FastRadon(r.count, u, col.pulses[b], col.bq[b]);
                const double temp = ctx.Temperature(r.temperature);
                col.pressure[b] = f.FastPressure(r.pressure, u, temp);
                StorePlainSensorValues(ctx, col, b, u, r, temp);
                continue;
            }
            bad = true;
        }
        col.pulses[b] = col.bq[b] = col.pluvio[b] = col.temperature[b] = 0.0;
        col.pressure[b] = col.humidity[b] = col.supply[b] = col.shocks[b] = 0.0;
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
    // With coefficients that cannot fail, sensor values are converted in batches.
    const std::unique_ptr<SensorBatch> batch =
        ctx.ready ? std::make_unique<SensorBatch>(ctx.sensors) : nullptr;
    std::uint64_t sinceTick = 0;
    while (in.Position() < part.end) {
        if (!in.Next(line) || b >= ctx.blocks) break;  // the file changed since it was counted
        StoreBlock(ctx, in, line, b, batch.get());
        ++b;
        if (++sinceTick == 1024) {
            ctx.done.fetch_add(sinceTick, std::memory_order_relaxed);
            sinceTick = 0;
            if (stop()) return;
        }
    }
    if (batch) batch->Flush(ctx);
    ctx.done.fetch_add(sinceTick, std::memory_order_relaxed);
}

// Moves the measurements of the valid blocks to the front of every sequence, in order, and
// zeroes what is left behind; returns their number.
std::size_t Compact(MeasurementStore& store, std::int64_t* timestamps, const std::uint8_t* valid,
                    std::size_t blocks) {
    std::size_t count = 0;
    for (std::size_t b = 0; b < blocks; ++b) count += valid[b];
    if (count == blocks) return count;
    auto compact = [&](auto* v) {
        std::size_t w = 0;
        for (std::size_t b = 0; b < blocks; ++b) {
            if (valid[b]) v[w++] = v[b];
        }
        std::fill(v + w, v + blocks, 0);
    };
    compact(timestamps);
    for (int c = 1; c <= kChannelCount; ++c) {
        for (int s = 1; s <= MeasurementStore::kSlotCount; ++s) {
            if (double* v = store.MutableValues(c, s)) compact(v);
        }
    }
    return count;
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

// Sizes the store for `blocks` and points the context's targets at its sequences.
void PrepareTargets(LoadContext& ctx, MeasurementStore& store, std::vector<std::uint8_t>& valid) {
    const int n = ctx.sensors;
    const auto blocks = static_cast<std::size_t>(ctx.blocks);
    store.Configure(n);
    store.SetLengthForFill(blocks);
    valid.assign(blocks, 0);
    Targets& t = ctx.targets;
    t.timestamps = store.MutableTimestamps();
    t.valid = valid.data();
    t.battery = store.MutableValues(channel::kBattery, 1);
    for (int b = 0; b < 12; ++b) t.status[b] = store.MutableValues(channel::kFirstStatusBit + b, 1);
    t.reset = store.MutableValues(channel::kReset, 1);
    t.ftp = store.MutableValues(channel::kFtpError, 1);
    t.sensors.resize(static_cast<std::size_t>(n + 1));
    for (int u = 1; u <= n; ++u) t.sensors[static_cast<std::size_t>(u)] = SensorColumns(store, u);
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
    const Formulas formulas(block);
    ctx->formulas = &formulas;
    ctx->ready = formulas.Ready(n);
    ctx->temperature = TemperatureTable();
    for (int raw = 0; raw < 256; ++raw) ctx->supply[raw] = CalcSupply(raw);
    std::vector<std::uint8_t> valid;
    PrepareTargets(*ctx, store, valid);

    if (!LoadParts(*ctx, split, progress, cancel)) {
        outcome.result = LoadResult::Cancelled;
        return outcome;
    }
    outcome.blocks = ctx->blocks;
    // A last block that the end of the file cut before all its sensor lines (N + 2 lines make
    // a block; the separator may be missing): its missing values would be zeros nobody
    // measured. Dropped and reported.
    const std::uint64_t rest = lines % ctx->linesPerBlock;
    if (rest != 0 && rest <= static_cast<std::uint64_t>(n) && !valid.empty() && valid.back()) {
        valid.back() = 0;
        outcome.lastBlockCut = true;
    }
    for (std::size_t b = 0; b < valid.size() && outcome.firstDropped.size() < 5; ++b) {
        if (!valid[b]) outcome.firstDropped.push_back(b);
    }
    const std::size_t count = Compact(store, ctx->targets.timestamps, valid.data(), valid.size());
    store.SetCount(count);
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
