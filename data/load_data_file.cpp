// LoadDataFile: a data file into the measurement store and the parameter block.

#include <cstring>
#include <limits>
#include <memory>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/text_fields.h"
#include "data/data_file.h"
#include "data/line_reader.h"
#include "data/measurement_store.h"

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

// One unit line, split and converted.
struct ParsedLine {
    enum Kind : std::uint8_t { kSkip, kOk, kBad };
    Kind kind = kSkip;  // empty, "END" or missing; all values; a value that did not convert
    std::int64_t values[16];
};

struct ParsedBatch {
    std::vector<ParsedLine> lines;  // blocks x (N + 1)
    std::size_t blocks = 0;
};

// Reads the measurement blocks (N + 1 unit lines, then a separator line, by position) on a
// thread of its own and hands them over in batches. An error on that thread comes out of
// NextBatch; leaving scope stops the thread.
class BlockParser {
public:
    BlockParser(LineReader& in, int sensors) : in_(in), units_(static_cast<std::size_t>(sensors + 1)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~BlockParser() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    BlockParser(const BlockParser&) = delete;
    BlockParser& operator=(const BlockParser&) = delete;

    // The next batch into `out`; false at the end. Rethrows the reading thread's error.
    bool NextBatch(ParsedBatch& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || done_; });
        if (ready_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return false;
        }
        out = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return true;
    }

private:
    static constexpr std::size_t kBlocksPerBatch = 4096;
    static constexpr std::size_t kBatchesAhead = 4;

    void Run() {
        try {
            ParsedBatch batch;
            std::string_view line;
            bool more = true;
            while (more) {
                batch.lines.resize(kBlocksPerBatch * units_);
                batch.blocks = 0;
                while (batch.blocks < kBlocksPerBatch) {
                    // End of file before a block starts: done.
                    if (!in_.Next(line)) {
                        more = false;
                        break;
                    }
                    ParsedLine* out = &batch.lines[batch.blocks * units_];
                    for (std::size_t u = 0; u < units_; ++u) {
                        if (u > 0 && !in_.Next(line)) line = {};
                        ParsedLine& pl = out[u];
                        if (line.empty() || line == kEndMark) {
                            pl.kind = ParsedLine::kSkip;
                        } else {
                            pl.kind = ParseUnitLine(line, pl.values) ? ParsedLine::kOk : ParsedLine::kBad;
                        }
                    }
                    in_.Next(line);  // the separator line, not examined
                    ++batch.blocks;
                }
                batch.lines.resize(batch.blocks * units_);
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return ready_.size() < kBatchesAhead || stop_; });
                if (stop_) return;
                if (batch.blocks > 0) ready_.push_back(std::move(batch));
                batch = ParsedBatch{};
                changed_.notify_all();
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }

    LineReader& in_;
    std::size_t units_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ParsedBatch> ready_;
    bool done_ = false;
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

int IntegerField(const ParameterBlock& block, int unit, int index) {
    const std::int64_t v = ParseInteger(block.Field(unit, index));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        throw ConversionError("'" + block.Field(unit, index) + "' is not a valid integer value");
    }
    return static_cast<int>(v);
}

LoadOutcome Load(const std::filesystem::path& path, bool checkEnd, MeasurementStore& store,
                 ParameterBlock& block, const ProgressCallback& progress,
                 const CancelCheck& cancel) {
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

    const std::uint64_t estimate = in.CountRemainingLines() / static_cast<std::uint64_t>(n + 2);
    store.Configure(n);
    store.Reserve(static_cast<std::size_t>(estimate) + 1);

    const Formulas formulas(block);
    const double* temperature = TemperatureTable();
    double* battery = store.MutableValues(channel::kBattery, 1);
    double* status[12];
    for (int b = 0; b < 12; ++b) status[b] = store.MutableValues(channel::kFirstStatusBit + b, 1);
    double* reset = store.MutableValues(channel::kReset, 1);
    double* ftp = store.MutableValues(channel::kFtpError, 1);
    std::vector<SensorColumns> sensorColumns(static_cast<std::size_t>(n + 1));
    auto takeSensorColumns = [&] {
        for (int u = 1; u <= n; ++u) sensorColumns[static_cast<std::size_t>(u)] = SensorColumns(store, u);
    };
    takeSensorColumns();
    double supply[256];
    for (int raw = 0; raw < 256; ++raw) supply[raw] = CalcSupply(raw);

    std::int64_t k = -1;
    bool bad = false;
    std::optional<std::int64_t> first, last;
    int lastPercent = -1;
    std::uint64_t blocks = 0;

    // A second thread splits and converts the lines while this one computes and stores the
    // physical values; blocks travel between them in batches.
    BlockParser parser(in, n);
    ParsedBatch batch;
    while (parser.NextBatch(batch)) {
        for (std::size_t bi = 0; bi < batch.blocks; ++bi) {
            store.AppendRecord();
            // Sequences may have been reallocated by AppendRecord only when the estimate was
            // short; take the pointers again then.
            if (store.Length() > static_cast<std::size_t>(estimate) + 1) {
                battery = store.MutableValues(channel::kBattery, 1);
                for (int b = 0; b < 12; ++b) status[b] = store.MutableValues(channel::kFirstStatusBit + b, 1);
                reset = store.MutableValues(channel::kReset, 1);
                ftp = store.MutableValues(channel::kFtpError, 1);
                takeSensorColumns();
            }
            // Sensor lines belong to the master line of their own block only.
            bool masterStored = false;
            for (int u = 0; u <= n; ++u) {
                const ParsedLine& pl = batch.lines[bi * static_cast<std::size_t>(n + 1) + static_cast<std::size_t>(u)];
                if (pl.kind == ParsedLine::kSkip) continue;
                const bool ok = pl.kind == ParsedLine::kOk;
                const std::int64_t (&values)[16] = pl.values;
                if (u == 0) {
                    const std::optional<DateTime> dt = MasterLineTime(values);
                    if (!ok || !dt) {
                        bad = true;
                        continue;
                    }
                    ++k;
                    const auto idx = static_cast<std::size_t>(k);
                    const std::int64_t t = ToSeconds(*dt);
                    store.SetTimestamp(idx, t);
                    if (k == 0) first = t;
                    last = t;
                    battery[idx] = formulas.CalcBattery(values[8]);
                    const std::int64_t word = values[9] * 256 + values[10];
                    for (int b = 0; b < 12; ++b) status[b][idx] = static_cast<double>((word >> b) & 1);
                    reset[idx] = static_cast<double>(values[11]);
                    ftp[idx] = static_cast<double>(values[12] * 256 + values[13]);
                    bad = false;
                    masterStored = true;
                    continue;
                }
                if (!ok) bad = true;
                if (bad || !masterStored) continue;
                const auto idx = static_cast<std::size_t>(k);
                SensorColumns& col = sensorColumns[static_cast<std::size_t>(u)];
                const std::int64_t count = values[0] * 65536 + values[1] * 256 + values[2];
                col.pulses[idx] = formulas.CalcRadonPulses(count);
                col.bq[idx] = formulas.CalcRadonBq(count, u);
                col.pluvio[idx] = static_cast<double>(values[3] * 256 + values[4]);
                const std::int64_t rawT = values[5] * 256 + values[6];
                const double t = (rawT >= 0 && rawT < 65536) ? temperature[rawT] : CalcTemperature(rawT);
                col.temperature[idx] = t;
                col.pressure[idx] = formulas.CalcPressure(values[7] * 256 + values[8], u, t);
                col.humidity[idx] = static_cast<double>(values[10] * 256 + values[11]);
                col.supply[idx] = (values[9] >= 0 && values[9] < 256) ? supply[values[9]] : CalcSupply(values[9]);
                col.shocks[idx] = (values[12] & 2) ? u : 0;
            }
            ++blocks;
            if (progress || cancel) {
                const int percent =
                    estimate == 0 ? 0
                                  : static_cast<int>(std::clamp<std::int64_t>(
                                        k * 100 / static_cast<std::int64_t>(estimate), 0, 100));
                if (percent != lastPercent || blocks % 8192 == 0) {
                    lastPercent = percent;
                    if (progress) progress(percent);
                    if (cancel && cancel()) {
                        outcome.result = LoadResult::Cancelled;
                        return outcome;  // the parser stops when it goes out of scope
                    }
                }
            }
        }
    }
    store.SetCount(static_cast<std::size_t>(k + 1));
    store.SetFirstTimestamp(first);
    store.SetLastTimestamp(last);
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

bool ParseUnitLine(std::string_view line, std::int64_t (&values)[16]) {
    // One pass over the line; the same fields as taking the text up to each next TAB after
    // the unit number: a missing field is empty and does not convert.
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
            if (p - start < 9) v = v * 10 + d;  // longer fields take the general path below
            ++p;
        }
        const std::size_t len = static_cast<std::size_t>(p - start);
        if (digits && len >= 1 && len <= 9) {
            values[i] = v;
            continue;
        }
        // Signs, blanks and long texts: the general integer rules, within 32 bits.
        std::int64_t parsed = 0;
        if (!TryParseInteger(std::string_view(start, len), parsed) ||
            parsed < std::numeric_limits<std::int32_t>::min() ||
            parsed > std::numeric_limits<std::int32_t>::max()) {
            values[i] = 0;
            ok = false;
            continue;
        }
        values[i] = parsed;
    }
    return ok;
}

LoadOutcome LoadDataFile(const std::filesystem::path& path, bool checkEnd, MeasurementStore& store,
                         ParameterBlock& block, const ProgressCallback& progress,
                         const CancelCheck& cancel) {
    try {
        LoadOutcome outcome = Load(path, checkEnd, store, block, progress, cancel);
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
