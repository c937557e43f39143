#pragma once
// The measurements of the loaded data file, in physical units: one timestamp per measurement
// and, per measurement, a value for each channel (1..23) and unit slot. The master's channels
// live in slot 1, sensor s's channels in slot s (1..15). Only the slots that the file's units
// fill hold memory; any other slot reads as 0.

#include <array>
#include <memory>
#include <new>
#include <utility>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/date_time.h"
#include "display/formulas.h"
#include "display/series_summary.h"
#include "params/parameter_block.h"

namespace kvo {

class MeasurementStore {
public:
    MeasurementStore();
    ~MeasurementStore();  // stops the summaries being made first
    MeasurementStore(MeasurementStore&&) noexcept;
    MeasurementStore& operator=(MeasurementStore&&) noexcept;

    static constexpr int kSlotCount = kMaxSensors;  // slots 1..15

    // Every sequence back to length 0 (the memory is kept for the next load). The count, the
    // first and last timestamps and the sensor configurations are left as they are.
    void ClearStore();
    // ClearStore, and the memory given back.
    void ReleaseMemory();
    // Changes at every ClearStore, and whenever summaries end (see SummariseInBackground):
    // whoever keeps views into the sequences or the tiles checks it first.
    std::uint64_t Generation() const { return generation_; }
    // Which slots hold values: slot 1 of the master channels, slots 1..sensors of the sensor
    // channels. Call on an empty store.
    void Configure(int sensors);
    // Room for `records` without reallocation.
    void Reserve(std::size_t records);
    // Grows every sequence by one element of value 0.
    void AppendRecord();
    // Sets the length of every sequence to `records` for a writer that fills every element
    // itself: what stands above the old length is unspecified until written.
    void SetLengthForFill(std::size_t records);

    // Length of the sequences; can exceed Count() by dropped measurements.
    std::size_t Length() const { return length_; }
    // Measurements stored by the last load (the valid prefix of every sequence).
    std::size_t Count() const { return count_; }
    void SetCount(std::size_t count) {
        StopSummaries();
        count_ = count;
    }
    int SensorCount() const { return sensors_; }

    // Timestamps as whole seconds since 30/12/1899 (see common/date_time.h).
    std::int64_t Timestamp(std::size_t k) const { return timestamps_[k]; }
    void SetTimestamp(std::size_t k, std::int64_t seconds) {
        StopSummaries();
        timestamps_[k] = seconds;
    }
    std::span<const std::int64_t> Timestamps() const { return {timestamps_.data(), count_}; }
    // Writable timestamps, Length() elements.
    std::int64_t* MutableTimestamps() {
        StopSummaries();
        return timestamps_.data();
    }
    std::optional<std::int64_t> FirstTimestamp() const { return first_; }
    std::optional<std::int64_t> LastTimestamp() const { return last_; }
    void SetFirstTimestamp(std::optional<std::int64_t> t) { first_ = t; }
    void SetLastTimestamp(std::optional<std::int64_t> t) { last_ = t; }

    // True when the slot holds values (a unit of the file fills it).
    bool HasSlot(int channelNumber, int slot) const;
    // Value of channel 1..23, slot 1..15, measurement k < Length(); 0 for an absent slot.
    double Value(int channelNumber, int slot, std::size_t k) const;
    // The valid prefix of one sequence; empty for an absent slot.
    std::span<const double> Values(int channelNumber, int slot) const;
    // Writable sequence of a present slot (nullptr for an absent one), Length() elements.
    double* MutableValues(int channelNumber, int slot);

    // Summaries for the charts: the tiles of every present sequence (see
    // display/series_summary.h), of the peak-filtered values too for the line channels 1..8,
    // and whether the timestamps ascend. SummariseInBackground makes them on every core while
    // the program goes on (nothing when they exist or are being made); whoever reads them
    // waits for them, on any number of threads at once. Anything that writes into the store
    // stops them first and ends them (a new Generation). A store that holds fewer records
    // than its count (cleared, released) is summarised over what it holds.
    void SummariseInBackground();
    bool HasSummaries() const;
    // The tiles of the valid prefix; empty without summaries (or filtered ones of channels 9..23).
    std::span<const TileRange> Tiles(int channelNumber, int slot, bool filtered) const;
    // True when the summaries say the timestamps never go back.
    bool TimesAscending() const;

    // CONFIG_SENSOR of sensor s (1..15) as loaded; 0 when the file has no such sensor.
    int SensorConfiguration(int sensor) const { return sensorConfig_.at(static_cast<std::size_t>(sensor)); }
    void SetSensorConfiguration(int sensor, int value) {
        sensorConfig_.at(static_cast<std::size_t>(sensor)) = value;
    }

private:
    // A vector whose growth leaves new elements uninitialised: the loader writes every one,
    // so zeroing hundreds of megabytes first would only cost time.
    template <typename T>
    struct NoInitAllocator : std::allocator<T> {
        using value_type = T;
        template <typename U>
        struct rebind {
            using other = NoInitAllocator<U>;
        };
        NoInitAllocator() = default;
        template <typename U>
        NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
        T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    template <typename T>
    using Sequence = std::vector<T, NoInitAllocator<T>>;
    // Memory for a sequence: large blocks in huge pages where the system offers them (a
    // million measurements span thousands of ordinary pages, and the charts jump between them).
    static void* AllocateLarge(std::size_t bytes);
    static void FreeLarge(void* p, std::size_t bytes) noexcept;

    static std::size_t Index(int channelNumber, int slot);
    void Grow(std::size_t capacity);

    struct SummaryJob;
    // The summaries, being made or made (null when there are none). First, so that a move
    // assignment stops the old ones before it frees the sequences they read (the ones it takes
    // over keep reading theirs, which move along with their memory).
    std::unique_ptr<SummaryJob> job_;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
    std::uint64_t generation_ = 0;
    std::size_t count_ = 0;
    int sensors_ = 0;
    Sequence<std::int64_t> timestamps_;
    std::array<Sequence<double>, kChannelCount * kSlotCount> values_;
    std::array<bool, kChannelCount * kSlotCount> present_{};
    std::array<Sequence<TileRange>, kChannelCount * kSlotCount> tiles_, filteredTiles_;

    // The summaries once made (waits for them); null without any.
    const SummaryJob* Summaries() const;
    // Stops the summaries being made, if any, and ends the existing ones.
    void StopSummaries();
    std::optional<std::int64_t> first_, last_;
    std::array<int, kSlotCount + 1> sensorConfig_{};
};

}  // namespace kvo

#include <filesystem>

#include "common/progress.h"

namespace kvo {

enum class LoadResult {
    Loaded,     // the store holds the file's measurements
    Refused,    // not a data file (no END when demanded, no HEADER, no MEASUREMENTS)
    Cancelled,  // the cancel check said stop; the store is empty
};

struct LoadOutcome {
    LoadResult result = LoadResult::Refused;
    int headerLines = 64;  // per unit: 64, or 32 for the older layout
};

// Reads the data file at `path` into `store` and `block` (units 0..N from its HEADER; fields
// beyond the file's header lines empty). `checkEnd` demands the END marker (not for files in
// the 32-field layout). Measurements with an impossible date or a value that is not a number
// are dropped; see the .cpp for the exact rules. The measurements are read in `parts` pieces
// side by side (0: one per core for a large file); the result does not depend on it.
// Throws ConversionError (CONFIG_PROBE, N_SLAVES, CONFIG_SENSOR, coefficients), ArithmeticError
// (PERIOD 0) and IoError; after a throw or a cancel the store is empty, never half-loaded.
LoadOutcome LoadDataFile(const std::filesystem::path& path, bool checkEnd, MeasurementStore& store,
                         ParameterBlock& block, const ProgressCallback& progress = {},
                         const CancelCheck& cancel = {}, int parts = 0);

// Text the loader looks for; also used by the exports and the merge.
inline constexpr std::string_view kHeaderMark = "HEADER";
inline constexpr std::string_view kMeasurementsMark = "MEASUREMENTS";
inline constexpr std::string_view kEndMark = "END";
inline constexpr std::string_view kCommentsKey = "COMMENTS";

class LineReader;
// Reads the `lines` header lines of `unit` (fields 0..lines-1) into the block; the fields after
// them become empty, and in the older layout the master's comment moves from field 31 to 63.
void ReadHeaderUnit(LineReader& in, ParameterBlock& block, int unit, int lines);

// Values of one unit line: the unit number dropped, then 16 decimal integers separated by TAB.
// False when any of the 16 is missing or not an integer.
bool ParseUnitLine(std::string_view line, std::int64_t (&values)[16]);
// The same for a line followed by at least LineReader::kPadding readable bytes (a line from
// LineReader::Next), without copying it.
bool ParseUnitLinePadded(std::string_view line, std::int64_t (&values)[16]);

// The timestamp of a master line's values (day 2, month 3, year-2000 4, hour 5, minute 6,
// second 7); nullopt for an impossible date or time.
std::optional<DateTime> MasterLineTime(const std::int64_t (&values)[16]);

}  // namespace kvo
