// LoadDataFile: a data file into the measurement store and the parameter block.

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/errors.h"
#include "common/number_format.h"
#include "common/text_fields.h"
#include "data/data_file.h"
#include "data/line_reader.h"
#include "data/measurement_store.h"
#include "data/load_data_file.h"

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
        for (int raw = 0; raw < 65536; ++raw) t[static_cast<std::size_t>(raw)] = CalcTemperature(raw);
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

constexpr std::uint64_t kNoError = std::numeric_limits<std::uint64_t>::max();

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
    std::atomic<std::uint64_t> done{0};  // blocks processed, for progress
    std::atomic<bool> stop{false};       // cancelled
    std::atomic<std::uint64_t> errorBlock{kNoError};
};

// A part of the measurements: the blocks whose first line starts in [begin, end).
struct Part {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t lineFeedsBefore = 0;  // line feeds between the first measurement line and begin
    std::uint64_t lineFeeds = 0;        // line feeds in [begin, end)
    std::uint64_t errorAt = kNoError;
    std::exception_ptr error;
};

bool IsSkipped(std::string_view line) { return line.empty() || line == kEndMark; }

// The raw sensor values of consecutive blocks, converted a column at a time when no formula
// can fail: the iterations of such a loop do not wait for each other's divisions.
class SensorBatch {
public:
    static constexpr std::size_t kBlocks = 256;

    explicit SensorBatch(int sensors)
        : sensors_(sensors), raw_(static_cast<std::size_t>(sensors + 1) * kBlocks),
          state_(static_cast<std::size_t>(sensors + 1) * kBlocks) {}

    // Entry for block b (the one after the previous entry's, unless the batch is empty).
    std::size_t Add(std::uint64_t b) {
        if (size_ == 0) first_ = b;
        return size_++;
    }
    bool Full() const { return size_ == kBlocks; }
    // Sensor u's line of entry i: its values, or nothing (the channels read 0).
    void Set(int u, std::size_t i, const std::int64_t (&v)[16]) {
        Raw& r = raw_[Slot(u, i)];
        r.count = v[0] * 65536 + v[1] * 256 + v[2];
        r.pluvio = v[3] * 256 + v[4];
        r.temperature = v[5] * 256 + v[6];
        r.pressure = v[7] * 256 + v[8];
        r.supply = v[9];
        r.humidity = v[10] * 256 + v[11];
        r.flags = v[12];
        state_[Slot(u, i)] = 1;
    }
    void Clear(int u, std::size_t i) { state_[Slot(u, i)] = 0; }

    void Flush(const LoadContext& ctx);

private:
    struct Raw {
        std::int64_t count, pluvio, temperature, pressure, supply, humidity, flags;
    };
    static std::size_t Slot(int u, std::size_t i) { return static_cast<std::size_t>(u) * kBlocks + i; }

    int sensors_;
    std::vector<Raw> raw_;
    std::vector<std::uint8_t> state_;
    std::uint64_t first_ = 0;
    std::size_t size_ = 0;
};

void SensorBatch::Flush(const LoadContext& ctx) {
    const Formulas& f = *ctx.formulas;
    for (int u = 1; u <= sensors_; ++u) {
        const SensorColumns& col = ctx.targets.sensors[static_cast<std::size_t>(u)];
        const Raw* raw = &raw_[Slot(u, 0)];
        const std::uint8_t* state = &state_[Slot(u, 0)];
        for (std::size_t i = 0; i < size_; ++i) {
            const std::size_t b = static_cast<std::size_t>(first_ + i);
            if (!state[i]) {
                col.pulses[b] = col.bq[b] = col.pluvio[b] = col.temperature[b] = 0.0;
                col.pressure[b] = col.humidity[b] = col.supply[b] = col.shocks[b] = 0.0;
                continue;
            }
            const Raw& r = raw[i];
            f.ReadyRadon(r.count, u, col.pulses[b], col.bq[b]);
            col.pluvio[b] = static_cast<double>(r.pluvio);
            const double temp = (r.temperature >= 0 && r.temperature < 65536) ? ctx.temperature[r.temperature]
                                                                            : CalcTemperature(r.temperature);
            col.temperature[b] = temp;
            col.pressure[b] = f.ReadyPressure(r.pressure, u, temp);
            col.humidity[b] = static_cast<double>(r.humidity);
            col.supply[b] = (r.supply >= 0 && r.supply < 256) ? ctx.supply[r.supply] : CalcSupply(r.supply);
            col.shocks[b] = (r.flags & 2) ? u : 0;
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
            t.timestamps[b] = ToSeconds(*dt);
            t.battery[b] = f.CalcBattery(v[8]);
            const std::int64_t word = v[9] * 256 + v[10];
            for (int bit = 0; bit < 12; ++bit) t.status[bit][b] = static_cast<double>((word >> bit) & 1);
            t.reset[b] = static_cast<double>(v[11]);
            t.ftp[b] = static_cast<double>(v[12] * 256 + v[13]);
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
                    batch->Set(u, i, v);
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
                const std::int64_t count = v[0] * 65536 + v[1] * 256 + v[2];
                f.FastRadon(count, u, col.pulses[b], col.bq[b]);
                col.pluvio[b] = static_cast<double>(v[3] * 256 + v[4]);
                const std::int64_t rawT = v[5] * 256 + v[6];
                const double temp = (rawT >= 0 && rawT < 65536) ? ctx.temperature[rawT] : CalcTemperature(rawT);
                col.temperature[b] = temp;
                col.pressure[b] = f.FastPressure(v[7] * 256 + v[8], u, temp);
                col.humidity[b] = static_cast<double>(v[10] * 256 + v[11]);
                col.supply[b] = (v[9] >= 0 && v[9] < 256) ? ctx.supply[v[9]] : CalcSupply(v[9]);
                col.shocks[b] = (v[12] & 2) ? u : 0;
                continue;
            }
            bad = true;
        }
        col.pulses[b] = col.bq[b] = col.pluvio[b] = col.temperature[b] = 0.0;
        col.pressure[b] = col.humidity[b] = col.supply[b] = col.shocks[b] = 0.0;
    }
    in.Next(line);  // the separator line, not examined
}

// Loads one part. `poll` (the calling thread's part only) reports progress and checks cancel.
void LoadPart(LoadContext& ctx, Part& part, bool first, const std::function<void()>& poll) {
    // Until the part's first block is known, an error belongs to the block holding its first
    // byte (which the part before it reaches too, and wins as the earlier part).
    std::uint64_t b = part.lineFeedsBefore / ctx.linesPerBlock;
    std::uint64_t sinceTick = 0;
    try {
        LineReader in(ctx.path);
        if (in.Identity() != ctx.identity) throw IoError("File " + ctx.path.string() + " was replaced while it was read");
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
        b = index / l;
        // With coefficients that cannot fail, sensor values are converted in batches.
        const std::unique_ptr<SensorBatch> batch = ctx.ready ? std::make_unique<SensorBatch>(ctx.sensors) : nullptr;
        while (in.Position() < part.end) {
            if (ctx.stop.load(std::memory_order_relaxed) || b > ctx.errorBlock.load(std::memory_order_relaxed)) break;
            if (!in.Next(line) || b >= ctx.blocks) break;  // the file changed since it was counted
            StoreBlock(ctx, in, line, b, batch.get());
            ++b;
            if (++sinceTick == 1024) {
                ctx.done.fetch_add(sinceTick, std::memory_order_relaxed);
                sinceTick = 0;
                if (poll) poll();
            }
        }
        if (batch) batch->Flush(ctx);
        ctx.done.fetch_add(sinceTick, std::memory_order_relaxed);
    } catch (...) {
        part.error = std::current_exception();
        part.errorAt = b;
        std::uint64_t current = ctx.errorBlock.load();
        while (b < current && !ctx.errorBlock.compare_exchange_weak(current, b)) {
        }
    }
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
    if (in.Identity() != identity) throw IoError("File " + path.string() + " was replaced while it was read");
    in.Seek(offset);
    std::string_view line;
    if (!in.Next(line)) return '\n';
    return line.empty() ? '\n' : line.front();
}

int IntegerField(const ParameterBlock& block, int unit, int index) {
    const std::int64_t v = ParseInteger(block.Field(unit, index));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        throw ConversionError("'" + block.Field(unit, index) + "' is not a valid integer value");
    }
    return static_cast<int>(v);
}

// Parts for `bytes` of measurements: one per core, none smaller than a few megabytes.
int AutomaticParts(std::uint64_t bytes) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t bySize = bytes / (4u << 20) + 1;
    return static_cast<int>(std::min<std::uint64_t>({cores, bySize, 8}));
}

LoadOutcome Load(const std::filesystem::path& path, bool checkEnd, MeasurementStore& store,
                 ParameterBlock& block, const ProgressCallback& progress,
                 const CancelCheck& cancel, int parts) {
    LoadOutcome outcome;
    store.ClearStore();
    LineReader in(path);

    outcome.headerLines = DetectHeaderLines(in);
    const int m = outcome.headerLines;
    if (m == 64 && checkEnd && !HasEndMarker(path)) return outcome;

    if (!SkipTo(in, kHeaderMark)) return outcome;
    ReadHeaderUnit(in, block, 0, m);
    IntegerField(block, 0, master_field::kConfigProbe);
    const int n = block.SensorCount();
    for (int s = 1; s <= n; ++s) {
        ReadHeaderUnit(in, block, s, m);
        store.SetSensorConfiguration(s, IntegerField(block, s, sensor_field::kConfigSensor));
    }
    for (int s = n + 1; s <= MeasurementStore::kSlotCount; ++s) store.SetSensorConfiguration(s, 0);
    if (!SkipTo(in, kMeasurementsMark)) return outcome;

    // The measurements are split into parts of about equal size, loaded side by side. Blocks
    // are found by position (N + 2 lines each), so every part first needs the number of lines
    // before it: a cheap count of line feeds, also run side by side.
    const std::uint64_t dataStart = in.Position();
    const std::uint64_t size = std::max(in.Size(), dataStart);
    const std::uint64_t bytes = size - dataStart;
    if (parts <= 0) parts = AutomaticParts(bytes);
    std::vector<Part> split(static_cast<std::size_t>(parts));
    for (int p = 0; p < parts; ++p) {
        split[static_cast<std::size_t>(p)].begin = dataStart + bytes * static_cast<std::uint64_t>(p) / static_cast<std::uint64_t>(parts);
        split[static_cast<std::size_t>(p)].end = dataStart + bytes * static_cast<std::uint64_t>(p + 1) / static_cast<std::uint64_t>(parts);
    }
    auto sideBySide = [&](const std::function<void(Part&, bool)>& work) {
        std::vector<std::thread> threads;
        std::exception_ptr error;
        std::mutex errorMutex;
        try {
            for (std::size_t p = 1; p < split.size(); ++p) {
                threads.emplace_back([&, p] {
                    try {
                        work(split[p], false);
                    } catch (...) {
                        std::lock_guard<std::mutex> lock(errorMutex);
                        if (!error) error = std::current_exception();
                    }
                });
            }
            work(split[0], true);
        } catch (...) {
            std::lock_guard<std::mutex> lock(errorMutex);
            if (!error) error = std::current_exception();
        }
        for (auto& t : threads) t.join();
        if (error) std::rethrow_exception(error);
    };
    sideBySide([&](Part& part, bool) { part.lineFeeds = CountLineFeeds(path, part.begin, part.end, in.Identity()); });
    std::uint64_t lines = 0;
    for (Part& part : split) {
        part.lineFeedsBefore = lines;
        lines += part.lineFeeds;
    }
    if (bytes > 0 && ByteAt(path, size - 1, in.Identity()) != '\n') ++lines;  // a last line without a line end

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

    store.Configure(n);
    const auto blocks = static_cast<std::size_t>(ctx->blocks);
    store.SetLengthForFill(blocks);
    std::vector<std::uint8_t> valid(blocks, 0);
    Targets& t = ctx->targets;
    t.timestamps = store.MutableTimestamps();
    t.valid = valid.data();
    t.battery = store.MutableValues(channel::kBattery, 1);
    for (int b = 0; b < 12; ++b) t.status[b] = store.MutableValues(channel::kFirstStatusBit + b, 1);
    t.reset = store.MutableValues(channel::kReset, 1);
    t.ftp = store.MutableValues(channel::kFtpError, 1);
    t.sensors.resize(static_cast<std::size_t>(n + 1));
    for (int u = 1; u <= n; ++u) t.sensors[static_cast<std::size_t>(u)] = SensorColumns(store, u);

    int lastPercent = -1;
    bool cancelled = false;
    auto poll = [&] {
        if (!progress && !cancel) return;
        const std::uint64_t done = ctx->done.load(std::memory_order_relaxed);
        const int percent = blocks == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(100, done * 100 / blocks));
        if (percent != lastPercent) {
            lastPercent = percent;
            if (progress) progress(percent);
        }
        if (cancel && cancel()) {
            cancelled = true;
            ctx->stop = true;
        }
    };
    // The calling thread loads the first part and then keeps reporting until the others end.
    std::atomic<int> running{parts - 1};
    std::mutex waitMutex;
    std::condition_variable finished;
    std::vector<std::thread> threads;
    try {
        for (std::size_t p = 1; p < split.size(); ++p) {
            threads.emplace_back([&, p] {
                LoadPart(*ctx, split[p], false, {});
                std::lock_guard<std::mutex> lock(waitMutex);
                --running;
                finished.notify_all();
            });
        }
    } catch (...) {
        // No thread to be had: stop the ones that started and give up.
        ctx->stop = true;
        for (auto& th : threads) th.join();
        throw;
    }
    LoadPart(*ctx, split[0], true, poll);
    try {
        std::unique_lock<std::mutex> lock(waitMutex);
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(20));
            lock.unlock();
            poll();
            lock.lock();
        }
    } catch (...) {
        // A progress or cancel callback failed: the other parts stop before it goes on.
        ctx->stop = true;
        for (auto& th : threads) th.join();
        throw;
    }
    for (auto& th : threads) th.join();

    // The first error in the file's order is the one a reading from the top would meet.
    const Part* failed = nullptr;
    for (const Part& part : split) {
        if (part.error && (failed == nullptr || part.errorAt < failed->errorAt)) failed = &part;
    }
    if (failed != nullptr) std::rethrow_exception(failed->error);
    if (cancelled) {
        outcome.result = LoadResult::Cancelled;
        return outcome;
    }
    if (progress && lastPercent != 100) progress(100);

    const std::size_t count = Compact(store, t.timestamps, valid.data(), blocks);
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

std::optional<DateTime> MasterLineTime(const std::int64_t (&v)[16]) {
    for (int i = 2; i <= 7; ++i) {
        if (v[i] < 0 || v[i] > 9999) return std::nullopt;
    }
    DateTime dt{static_cast<int>(v[4]) + 2000, static_cast<int>(v[3]), static_cast<int>(v[2]),
                static_cast<int>(v[5]), static_cast<int>(v[6]), static_cast<int>(v[7])};
    if (!IsValid(dt)) return std::nullopt;
    return dt;
}

namespace {

// A field that is not 1 to 8 plain digits: the general integer rules, within 32 bits.
bool ParseOtherField(std::string_view field, std::int64_t& value) {
    std::int64_t parsed = 0;
    if (!TryParseInteger(field, parsed) || parsed < std::numeric_limits<std::int32_t>::min() ||
        parsed > std::numeric_limits<std::int32_t>::max()) {
        value = 0;
        return false;
    }
    value = parsed;
    return true;
}

// One pass over the line; the same fields as taking the text up to each next TAB after the
// unit number: a missing field is empty and does not convert.
bool ParseUnitLineScalar(std::string_view line, std::int64_t (&values)[16]) {
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end && *p != '\t') ++p;  // the unit number
    bool ok = true;
    for (int i = 0; i < 16; ++i) {
        if (p < end) ++p;  // the TAB before this field
        const char* const start = p;
        std::int64_t v = 0;
        bool digits = true;
        while (p < end && *p != '\t') {
            const unsigned d = static_cast<unsigned>(*p - '0');
            if (d > 9) digits = false;
            if (p - start < 8) v = v * 10 + d;  // longer fields take the general path below
            ++p;
        }
        const std::size_t len = static_cast<std::size_t>(p - start);
        if (digits && len >= 1 && len <= 8) {
            values[i] = v;
            continue;
        }
        ok = ParseOtherField(std::string_view(start, len), values[i]) && ok;
    }
    return ok;
}

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define KVO_FAST_UNIT_LINES 1

// Set bits, without relying on a population-count instruction.
inline int BitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// For 64 bytes at p: bit i of `tabs` set when p[i] is a TAB, of `digits` when it is 0-9.
inline void ClassifyBytes(const char* p, std::uint64_t& tabs, std::uint64_t& digits) {
    const __m128i tab = _mm_set1_epi8('\t');
    // '0'..'9' become -128..-119, the ten smallest signed bytes.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + 10));
    tabs = digits = 0;
    for (int k = 0; k < 64; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        tabs |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)))) << k;
        digits |= static_cast<std::uint64_t>(static_cast<unsigned>(
                      _mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(v, shift), limit))))
                  << k;
    }
}

// The value of the n (1..8) decimal digits at p, 8 bytes readable; meaningless for other n.
inline std::int64_t DigitsValue(const char* p, unsigned n) {
    std::uint64_t raw;
    std::memcpy(&raw, p, 8);
    // Digit values, the last one in the top byte and zeros in front.
    std::uint64_t x = (raw - 0x3030303030303030ull) << ((64 - 8 * n) & 63);
    x = x * 10 + (x >> 8);
    x = (((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >> 32;
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(x));
}

// The same for n = 1..4 digits, 4 bytes readable.
inline std::int64_t ShortDigitsValue(const char* p, unsigned n) {
    std::uint32_t raw;
    std::memcpy(&raw, p, 4);
    std::uint32_t x = (raw - 0x30303030u) << ((32 - 8 * n) & 31);
    x = x * 10 + (x >> 8);  // tens and units in bytes 0 and 2
    return static_cast<std::int64_t>((((x & 0x00FF00FFu) * (1u + (100u << 16))) >> 16) & 0xFFFFu);
}
#endif

}  // namespace

bool ParseUnitLinePadded(std::string_view line, std::int64_t (&values)[16]) {
#ifdef KVO_FAST_UNIT_LINES
    // The usual line: shorter than 64 bytes, 16 fields of 1 to 8 digits. Anything else takes
    // the general path.
    const std::size_t len = line.size();
    if (len < 64) {
        const char* const p = line.data();
        std::uint64_t tabs, digits;
        ClassifyBytes(p, tabs, digits);
        const std::uint64_t inside = (std::uint64_t{1} << len) - 1;
        // Field ends: the TABs and the line end.
        std::uint64_t ends = (tabs & inside) | (std::uint64_t{1} << len);
        if (BitCount(ends) >= 17) {
            unsigned start = static_cast<unsigned>(__builtin_ctzll(ends)) + 1;  // after the unit number
            const unsigned first = start;
            ends &= ends - 1;
            bool odd = false;
            unsigned end = start;
            // Runs of five digits or more are rare: bytes of raw data have three at most.
            if ((digits & (digits >> 1) & (digits >> 2) & (digits >> 3) & (digits >> 4)) == 0) {
                for (int i = 0; i < 16; ++i) {
                    end = static_cast<unsigned>(__builtin_ctzll(ends));
                    ends &= ends - 1;
                    const unsigned n = end - start;
                    odd |= n == 0;
                    values[i] = ShortDigitsValue(p + start, n);
                    start = end + 1;
                }
            } else {
                for (int i = 0; i < 16; ++i) {
                    end = static_cast<unsigned>(__builtin_ctzll(ends));
                    ends &= ends - 1;
                    const unsigned n = end - start;
                    odd |= n - 1u > 7u;  // empty, or too long for one word
                    values[i] = DigitsValue(p + start, n);
                    start = end + 1;
                }
            }
            // Between the first field and the end of the sixteenth: only digits and TABs.
            const std::uint64_t span = ((std::uint64_t{1} << end) - 1) & ~((std::uint64_t{1} << first) - 1);
            if (!odd && ((digits | tabs) & span) == span) return true;
        }
    }
#endif
    return ParseUnitLineScalar(line, values);
}

bool ParseUnitLine(std::string_view line, std::int64_t (&values)[16]) {
#ifdef KVO_FAST_UNIT_LINES
    // Room for the word-at-a-time reads after the line.
    constexpr std::size_t kCopy = 63;
    if (line.size() <= kCopy) {
        char buf[kCopy + LineReader::kPadding];
        std::memcpy(buf, line.data(), line.size());
        return ParseUnitLinePadded(std::string_view(buf, line.size()), values);
    }
#endif
    return ParseUnitLineScalar(line, values);
}

LoadOutcome LoadDataFile(const std::filesystem::path& path, bool checkEnd, MeasurementStore& store,
                         ParameterBlock& block, const ProgressCallback& progress,
                         const CancelCheck& cancel, int parts) {
    try {
        LoadOutcome outcome = Load(path, checkEnd, store, block, progress, cancel, parts);
        if (outcome.result != LoadResult::Loaded) {
            store.ClearStore();
            store.SetCount(0);
            store.SetFirstTimestamp(std::nullopt);
            store.SetLastTimestamp(std::nullopt);
        }
        return outcome;
    } catch (...) {
        store.ClearStore();
        store.SetCount(0);
        store.SetFirstTimestamp(std::nullopt);
        store.SetLastTimestamp(std::nullopt);
        throw;
    }
}

}  // namespace kvo
