#pragma once
// The measurements of the loaded data file, in physical units: one timestamp per measurement
// and, per measurement, a value for each channel (1..23) and unit slot. The master's channels
// live in slot 1, sensor s's channels in slot s (1..15). Only the slots that the file's units
// fill hold memory; any other slot reads as empty.
//
// A loaded file is kept as it is written: the raw integers of its unit lines, each field in the
// narrowest type that holds what a probe writes there, and the coefficients of its parameter
// block (a copy: the live block changes with probe reads and .par loads). A physical value is
// computed when it is read, by the formula functions, bit for bit the double they give. A line
// with an integer that does not fit its field's type (a file edited by hand) is kept whole
// beside the columns. Writers that have physical values (tests, tools) fill double sequences
// instead (SetLengthForFill, MutableValues).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/large_memory.h"
#include "data/formulas.h"
#include "data/time_column.h"
#include "data/unit_line.h"
#include "params/parameter_block.h"

namespace kvo {

class MeasurementStore {
  public:
    MeasurementStore() = default;
    ~MeasurementStore();
    // A move stops the readers of both stores first; each keeps its own (SetBeforeChange).
    MeasurementStore(MeasurementStore&& other) noexcept { *this = std::move(other); }
    MeasurementStore& operator=(MeasurementStore&& other) noexcept;

    static constexpr int kSlotCount = kMaxSensors;  // slots 1..15

    // Work that reads the sequences on other threads (the charts' summaries) hands the store a
    // way to stop it: the store calls it, and it returns once nothing reads any more, before
    // anything changes. One at a time; an empty function removes it.
    void SetBeforeChange(std::function<void()> stop) { beforeChange_ = std::move(stop); }
    // Changes whenever anything is written: whoever keeps views into the sequences checks it.
    std::uint64_t Generation() const { return generation_; }

    // Every sequence back to length 0 (the memory is kept for the next load); no measurement,
    // no first or last timestamp. The sensor configurations are left as they are.
    void ClearStore();
    // ClearStore, and the memory given back.
    void ReleaseMemory();
    // Which slots hold values: slot 1 of the master channels, slots 1..sensors of the sensor
    // channels. Call on an empty store.
    void Configure(int sensors);
    // Sets the length of every sequence to `records` for a writer that fills every element
    // itself: what stands there is unspecified until written.
    void SetLengthForFill(std::size_t records);

    // Measurements stored by the last load (the valid prefix of every sequence).
    std::size_t Count() const { return count_; }
    void SetCount(std::size_t count);
    int SensorCount() const { return sensors_; }

    // Timestamps as whole seconds since 30/12/1899 (see common/date_time.h).
    std::int64_t Timestamp(std::size_t k) const { return Timestamps()[k]; }
    TimeColumn Timestamps() const {
        return timeSeconds_ != nullptr ? TimeColumn(timeSeconds_, kTimeBase, count_)
                                       : TimeColumn({timestamps_.data(), count_});
    }
    // Writable timestamps, as many as the last SetLengthForFill (of a loaded file: its
    // timestamps, from then on held as written).
    std::int64_t* MutableTimestamps();
    std::optional<std::int64_t> FirstTimestamp() const { return first_; }
    std::optional<std::int64_t> LastTimestamp() const { return last_; }
    void SetFirstTimestamp(std::optional<std::int64_t> t) { first_ = t; }
    void SetLastTimestamp(std::optional<std::int64_t> t) { last_ = t; }

    // Whether a sequence holds values (channel 1..23, slot 1..15).
    bool Holds(int channelNumber, int slot) const;
    // Value k of a sequence; 0 for an absent slot.
    double Value(int channelNumber, int slot, std::size_t k) const;
    // Asks the processor to fetch what Value(channelNumber, slot, k) reads, ahead of the call
    // (a chart reads a few values a pixel column, hundreds of measurements apart).
    void PrefetchValue(int channelNumber, int slot, std::size_t k) const;
    // Values [begin, begin + out.size()) of a sequence into `out` (within Count()); zeros for
    // an absent slot. What the exports, the summaries and the statistics read, a part at a time.
    void CopyValues(int channelNumber, int slot, std::size_t begin, std::span<double> out) const;
    // The lowest and highest of values [begin, begin + n) of a sequence that are numbers, as
    // std::min and std::max over them in order give them (the first of equal values); +inf and
    // -inf when there is none.
    struct Extremes {
        double lo, hi;
    };
    Extremes ExtremesOf(int channelNumber, int slot, std::size_t begin, std::size_t n) const;
    // Radon in pulses/h and in Bq/m3 of sensor `slot` (both computed from one count rate),
    // values [begin, begin + pulses.size()) into `pulses` and `bq` (of the same size).
    void CopyRadon(int slot, std::size_t begin, std::span<double> pulses,
                   std::span<double> bq) const;
    // Rows [begin, begin + rows) of several sequences as a row-major table (`rows` rows of
    // sequences.size() values): what the exports write, a few dozen rows at a time.
    struct Sequence {
        int channel = 0;
        int slot = 0;
    };
    void CopyRows(std::span<const Sequence> sequences, std::size_t begin, std::size_t rows,
                  double* table) const;
    // Of values [begin, begin + n) of several sequences (out[i] of sequences[i]): ExtremesOf,
    // and the sum of the values added one after another from the first (what a mean is made
    // of).
    struct Statistics {
        double lo, hi, sum;
    };
    void StatisticsOf(std::span<const Sequence> sequences, std::size_t begin, std::size_t n,
                      Statistics* out) const;
    // The valid prefix of one sequence as doubles held in memory, for readers that keep a view
    // of a whole sequence (the charts): a loaded file's sequence is computed at the first call
    // and kept until the store changes. Empty for an absent slot.
    std::span<const double> Values(int channelNumber, int slot) const;
    // Writable sequence of a present slot (nullptr for an absent one), as many as the last
    // SetLengthForFill (a loaded file's: its values, computed, from then on held as written).
    double* MutableValues(int channelNumber, int slot);

    // The loader's side. Sizes the raw columns of the master and sensors 1..`sensors` for
    // `blocks` blocks of the file (what stands there is unspecified until written), with the
    // coefficients of `block`. Then, from any thread, each block once through a RawWriter:
    // PutMaster (a block that gives a measurement) or PutNoMaster, and for each sensor PutSensor
    // (a line that is stored) or PutNoSensor (its channels read 0); a block left unwritten gives
    // no measurement. Finally KeepBlocks keeps the blocks that gave a measurement, in order.
    void PrepareRaw(int sensors, std::size_t blocks, const ParameterBlock& block);
    class RawWriter;
    RawWriter Writer();
    void KeepBlocks(std::size_t blocks);
    // Whether a coefficient can fail (a text that is no number, PERIOD 0): the loader then
    // computes each line's values as it goes, so that the first value that needs such a
    // coefficient raises its ConversionError where a reading from the top meets it.
    bool FormulasCanFail() const { return raw_ && !formulasReady_; }
    void CheckFormulas(const MasterFields& m) const;
    void CheckFormulas(int sensor, const SensorFields& f) const;

    // CONFIG_SENSOR of sensor s (1..15) as loaded; 0 when the file has no such sensor.
    int SensorConfiguration(int sensor) const {
        return sensorConfig_.at(static_cast<std::size_t>(sensor));
    }
    void SetSensorConfiguration(int sensor, int value) {
        sensorConfig_.at(static_cast<std::size_t>(sensor)) = value;
    }

  private:
    // The raw fields of the master's lines and of one sensor's lines. A line's mark: kStored the
    // line is stored, kShock a shock (the sensor's flags), kOdd the line is kept whole in odd_.
    // A sensor's count needs 24 bits: its mark is the top byte of the same word.
    static constexpr std::uint8_t kStored = 1, kShock = 2, kOdd = 4;
    static std::uint32_t MarkOf(std::uint32_t countMark) { return countMark >> 24; }
    static std::uint32_t CountOf(std::uint32_t countMark) { return countMark & 0xFFFFFFu; }
    // Addresses in arena_.
    struct MasterColumns {
        std::uint8_t *battery = nullptr, *reset = nullptr, *mark = nullptr;
        std::uint16_t *status = nullptr, *ftp = nullptr;
    };
    struct SensorColumns {
        std::uint32_t* countMark = nullptr;
        std::uint16_t *pluvio = nullptr, *temperature = nullptr, *pressure = nullptr,
                      *humidity = nullptr;
        std::uint8_t* supply = nullptr;
    };
    // A loaded file's timestamps are seconds after 01/01/2000 00:00 (no probe date is earlier)
    // in 32 bits; a file with a date past 2136 has them whole in timestamps_.
    static constexpr std::int64_t kTimeBase = std::int64_t{36526} * 86400;
    // A timestamp that does not fit, by block (from any thread).
    void KeepWideTime(std::size_t b, std::int64_t t);
    // The first `n` timestamps whole in timestamps_, from then on held there.
    void WidenTimes(std::size_t n);
    // A line with an integer its column cannot hold, by block (measurement after KeepBlocks).
    struct OddLine {
        std::size_t k = 0;
        int unit = 0;
        MasterFields master{};
        SensorFields sensor{};
        bool operator<(const OddLine& o) const { return k != o.k ? k < o.k : unit < o.unit; }
    };
    SensorColumns& Sensor(int sensor) { return sensorRaw_[static_cast<std::size_t>(sensor)]; }
    // A line kept whole (from any thread).
    void KeepOdd(const OddLine& line);
    const OddLine& Odd(std::size_t k, int unit) const;
    // The formula path: values [begin, begin + n) of a sequence of a loaded file.
    void Compute(int channelNumber, int slot, std::size_t begin, std::size_t n, double* out) const;
    // Its fast path for a sensor channel (see the definition), and when it applies.
    void ComputeReady(int channelNumber, int slot, std::size_t begin, std::size_t n,
                      double* out) const;
    bool OddIn(std::size_t begin, std::size_t n) const;
    // StatisticsOf a channel of whole numbers straight from its columns; false for any other.
    bool WholeNumberStatisticsOf(const Sequence& q, std::size_t begin, std::size_t n,
                                 Statistics& out) const;
    void DropComputed();

    static std::size_t Index(int channelNumber, int slot);
    // Stops the readers on other threads and starts a new generation: the first step of every
    // write.
    void Changing();

    std::function<void()> beforeChange_;
    std::uint64_t generation_ = 0;
    std::size_t count_ = 0;
    int sensors_ = 0;
    LargeVector<std::int64_t> timestamps_;                         // unless timeSeconds_ holds them
    std::uint32_t* timeSeconds_ = nullptr;                         // a loaded file's, in arena_
    std::vector<std::pair<std::size_t, std::int64_t>> wideTimes_;  // during a load
    mutable std::array<LargeVector<double>, kChannelCount * kSlotCount> values_;
    std::array<bool, kChannelCount * kSlotCount> present_{};
    std::optional<std::int64_t> first_, last_;
    std::array<int, kSlotCount + 1> sensorConfig_{};

    // A loaded file's raw columns and coefficients (raw_ true), else double sequences only.
    bool raw_ = false;
    // Every raw column in one block: a fresh load faults in a few large pages rather than
    // thousands of small ones for dozens of columns.
    struct FreeArena {
        void operator()(void* p) const noexcept { FreeLarge(p); }
    };
    std::unique_ptr<void, FreeArena> arena_;
    std::size_t arenaBytes_ = 0;
    MasterColumns master_;
    std::array<SensorColumns, kSlotCount + 1> sensorRaw_{};  // 1..15
    std::vector<OddLine> odd_;                               // sorted after KeepBlocks
    std::unique_ptr<Formulas> formulas_;
    bool formulasReady_ = false;  // no formula can raise (Formulas::Ready)
    // Radon in pulses/h and Bq/m3 over the counts below kRadonCodes, worked out by the load
    // for each sensor when no formula can fail (a count is rarely higher): sensor s's at
    // radonTable_[s * kRadonCodes + count].
    static constexpr std::size_t kRadonCodes = 4096;
    struct Radon {
        double pulses, bq;
    };
    std::vector<Radon> radonTable_;
    // Radon of a stored line's count in the columns, through the table.
    Radon ReadyRadon(int slot, std::uint32_t count) const {  // count: CountOf
        if (count < kRadonCodes)
            return radonTable_[static_cast<std::size_t>(slot) * kRadonCodes + count];
        Radon r{};
        formulas_->ReadyRadon(count, slot, r.pulses, r.bq);
        return r;
    }
    // The temperature over all 65536 raw codes and the supply over 256, for Value.
    const double* temperatureTable_ = nullptr;
    const double* supplyTable_ = nullptr;
    // Values() of a loaded file: sequences computed on demand into values_, once each.
    mutable std::unique_ptr<std::mutex> computing_ = std::make_unique<std::mutex>();
    mutable std::array<bool, kChannelCount * kSlotCount> computed_{};
    std::array<bool, kChannelCount * kSlotCount> written_{};  // by MutableValues: values_ holds it
};

// Where the loader writes the lines of a prepared store: the columns' addresses taken once, the
// writes inline (a line is a few bytes in each of seven columns, millions of times).
class MeasurementStore::RawWriter {
  public:
    void PutMaster(std::size_t b, const MasterFields& m) {
        if (Over(m.battery, 8) | Over(m.reset, 8) | Over(m.status, 16) | Over(m.ftp, 16)) {
            master_.mark[b] = kStored | kOdd;
            OddLine odd;
            odd.k = b;
            odd.master = m;
            store_->KeepOdd(odd);
            return;
        }
        master_.battery[b] = static_cast<std::uint8_t>(m.battery);
        master_.reset[b] = static_cast<std::uint8_t>(m.reset);
        master_.status[b] = static_cast<std::uint16_t>(m.status);
        master_.ftp[b] = static_cast<std::uint16_t>(m.ftp);
        master_.mark[b] = kStored;
    }
    void PutSensor(std::size_t b, int sensor, const SensorFields& f) {
        const SensorColumns& c = sensors_[static_cast<std::size_t>(sensor)];
        const std::uint32_t shock = (f.flags & 2) ? kShock : 0;
        if (Over(f.count, 24) | Over(f.pluvio, 16) | Over(f.temperature, 16) |
            Over(f.pressure, 16) | Over(f.humidity, 16) | Over(f.supply, 8)) {
            c.countMark[b] = (kStored | kOdd | shock) << 24;
            OddLine odd;
            odd.k = b;
            odd.unit = sensor;
            odd.sensor = f;
            store_->KeepOdd(odd);
            return;
        }
        c.countMark[b] = static_cast<std::uint32_t>(f.count) | (kStored | shock) << 24;
        c.pluvio[b] = static_cast<std::uint16_t>(f.pluvio);
        c.temperature[b] = static_cast<std::uint16_t>(f.temperature);
        c.pressure[b] = static_cast<std::uint16_t>(f.pressure);
        c.humidity[b] = static_cast<std::uint16_t>(f.humidity);
        c.supply[b] = static_cast<std::uint8_t>(f.supply);
    }
    void PutNoMaster(std::size_t b) { master_.mark[b] = 0; }
    // Whether block b gives a measurement (PutMaster, not PutNoMaster).
    bool Measured(std::size_t b) const { return (master_.mark[b] & kStored) != 0; }
    void PutNoSensor(std::size_t b, int sensor) {
        sensors_[static_cast<std::size_t>(sensor)].countMark[b] = 0;
    }
    void PutTime(std::size_t b, std::int64_t t) {
        const std::int64_t s = t - kTimeBase;
        if (s >= 0 && s <= std::int64_t{0xFFFFFFFF}) {
            times_[b] = static_cast<std::uint32_t>(s);
            return;
        }
        times_[b] = 0;
        store_->KeepWideTime(b, t);
    }

  private:
    friend class MeasurementStore;
    // True when v is negative or needs more than `bits` bits.
    static bool Over(std::int64_t v, int bits) {
        return (static_cast<std::uint64_t>(v) >> bits) != 0;
    }
    MeasurementStore* store_ = nullptr;
    std::uint32_t* times_ = nullptr;
    MasterColumns master_;
    std::array<SensorColumns, kSlotCount + 1> sensors_{};  // 1..15
};

}  // namespace kvo
