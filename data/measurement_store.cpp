#include "data/measurement_store.h"

#include <algorithm>
#include <stdexcept>

#include "common/large_memory.h"

namespace kvo {

MeasurementStore::~MeasurementStore() {
    if (beforeChange_) beforeChange_();
}

MeasurementStore& MeasurementStore::operator=(MeasurementStore&& other) noexcept {
    if (this == &other) return *this;
    Changing();
    other.Changing();
    count_ = std::exchange(other.count_, 0);
    sensors_ = std::exchange(other.sensors_, 0);
    timestamps_ = std::move(other.timestamps_);
    values_ = std::move(other.values_);
    present_ = std::exchange(other.present_, {});
    first_ = std::exchange(other.first_, std::nullopt);
    last_ = std::exchange(other.last_, std::nullopt);
    sensorConfig_ = std::exchange(other.sensorConfig_, {});
    other.ClearStore();
    return *this;
}

std::size_t MeasurementStore::Index(int channelNumber, int slot) {
    if (channelNumber < 1 || channelNumber > kChannelCount || slot < 1 || slot > kSlotCount) {
        throw std::out_of_range("channel or unit slot out of range");
    }
    return static_cast<std::size_t>((channelNumber - 1) * kSlotCount + (slot - 1));
}

void MeasurementStore::Changing() {
    if (beforeChange_) beforeChange_();
    ++generation_;
}

void MeasurementStore::ClearStore() {
    Changing();
    // The memory stays for the next load, which then costs no fresh pages.
    timestamps_.clear();
    for (auto& v : values_) v.clear();
    count_ = 0;
    sensors_ = 0;
    present_.fill(false);
    first_.reset();
    last_.reset();
}

void MeasurementStore::ReleaseMemory() {
    ClearStore();
    LargeVector<std::int64_t>().swap(timestamps_);
    for (auto& v : values_) LargeVector<double>().swap(v);
}

void MeasurementStore::Configure(int sensors) {
    Changing();
    sensors_ = std::clamp(sensors, 0, kSlotCount);
    present_.fill(false);
    for (int c = 1; c <= kChannelCount; ++c) {
        const int slots = IsSensorChannel(c) ? sensors_ : 1;
        for (int s = 1; s <= slots; ++s) present_[Index(c, s)] = true;
    }
    // Slots this file does not fill give their memory back; the others keep theirs for reuse.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (!present_[i]) LargeVector<double>().swap(values_[i]);
    }
}

void MeasurementStore::SetLengthForFill(std::size_t records) {
    Changing();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (present_[i]) SizeForFill(values_[i], records);
    }
    SizeForFill(timestamps_, records);
    count_ = std::min(count_, records);
}

void MeasurementStore::SetCount(std::size_t count) {
    Changing();
    count_ = std::min(count, timestamps_.size());
}

std::int64_t* MeasurementStore::MutableTimestamps() {
    Changing();
    return timestamps_.data();
}

std::span<const double> MeasurementStore::Values(int channelNumber, int slot) const {
    const std::size_t i = Index(channelNumber, slot);
    if (!present_[i]) return {};
    return {values_[i].data(), count_};
}

double* MeasurementStore::MutableValues(int channelNumber, int slot) {
    Changing();
    const std::size_t i = Index(channelNumber, slot);
    return present_[i] ? values_[i].data() : nullptr;
}

}  // namespace kvo
