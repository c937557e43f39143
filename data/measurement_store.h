#pragma once
// The measurements of the loaded data file, in physical units: one timestamp per measurement
// and, per measurement, a value for each channel (1..23) and unit slot. The master's channels
// live in slot 1, sensor s's channels in slot s (1..15). Only the slots that the file's units
// fill hold memory; any other slot reads as empty.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "common/large_memory.h"
#include "data/formulas.h"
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
    std::int64_t Timestamp(std::size_t k) const { return timestamps_[k]; }
    std::span<const std::int64_t> Timestamps() const { return {timestamps_.data(), count_}; }
    // Writable timestamps, as many as the last SetLengthForFill.
    std::int64_t* MutableTimestamps();
    std::optional<std::int64_t> FirstTimestamp() const { return first_; }
    std::optional<std::int64_t> LastTimestamp() const { return last_; }
    void SetFirstTimestamp(std::optional<std::int64_t> t) { first_ = t; }
    void SetLastTimestamp(std::optional<std::int64_t> t) { last_ = t; }

    // The valid prefix of one sequence (channel 1..23, slot 1..15); empty for an absent slot.
    std::span<const double> Values(int channelNumber, int slot) const;
    // Writable sequence of a present slot (nullptr for an absent one), as many as the last
    // SetLengthForFill.
    double* MutableValues(int channelNumber, int slot);

    // CONFIG_SENSOR of sensor s (1..15) as loaded; 0 when the file has no such sensor.
    int SensorConfiguration(int sensor) const {
        return sensorConfig_.at(static_cast<std::size_t>(sensor));
    }
    void SetSensorConfiguration(int sensor, int value) {
        sensorConfig_.at(static_cast<std::size_t>(sensor)) = value;
    }

  private:
    static std::size_t Index(int channelNumber, int slot);
    // Stops the readers on other threads and starts a new generation: the first step of every
    // write.
    void Changing();

    std::function<void()> beforeChange_;
    std::uint64_t generation_ = 0;
    std::size_t count_ = 0;
    int sensors_ = 0;
    LargeVector<std::int64_t> timestamps_;
    std::array<LargeVector<double>, kChannelCount * kSlotCount> values_;
    std::array<bool, kChannelCount * kSlotCount> present_{};
    std::optional<std::int64_t> first_, last_;
    std::array<int, kSlotCount + 1> sensorConfig_{};
};

}  // namespace kvo
