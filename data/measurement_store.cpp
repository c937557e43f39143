#include "data/measurement_store.h"

#include <algorithm>
#include <stdexcept>

namespace kvo {

std::size_t MeasurementStore::Index(int channelNumber, int slot) {
    if (channelNumber < 1 || channelNumber > kChannelCount || slot < 1 || slot > kSlotCount) {
        throw std::out_of_range("channel or unit slot out of range");
    }
    return static_cast<std::size_t>((channelNumber - 1) * kSlotCount + (slot - 1));
}

void MeasurementStore::ClearStore() {
    length_ = capacity_ = 0;
    sensors_ = 0;
    std::vector<std::int64_t>().swap(timestamps_);
    for (auto& v : values_) std::vector<double>().swap(v);
    present_.fill(false);
}

void MeasurementStore::Configure(int sensors) {
    sensors_ = std::clamp(sensors, 0, kSlotCount);
    present_.fill(false);
    for (int c = 1; c <= kChannelCount; ++c) {
        if (IsSensorChannel(c)) {
            for (int s = 1; s <= sensors_; ++s) present_[Index(c, s)] = true;
        } else {
            present_[Index(c, 1)] = true;
        }
    }
    Grow(capacity_);
}

void MeasurementStore::Grow(std::size_t capacity) {
    capacity_ = capacity;
    timestamps_.resize(capacity_, 0);
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (present_[i]) values_[i].resize(capacity_, 0.0);
    }
}

void MeasurementStore::Reserve(std::size_t records) {
    if (records > capacity_) Grow(records);
}

void MeasurementStore::AppendRecord() {
    if (length_ == capacity_) Grow(std::max<std::size_t>(1024, capacity_ + capacity_ / 2));
    ++length_;
}

bool MeasurementStore::HasSlot(int channelNumber, int slot) const {
    return present_[Index(channelNumber, slot)];
}

double MeasurementStore::Value(int channelNumber, int slot, std::size_t k) const {
    const std::size_t i = Index(channelNumber, slot);
    return present_[i] && k < length_ ? values_[i][k] : 0.0;
}

std::span<const double> MeasurementStore::Values(int channelNumber, int slot) const {
    const std::size_t i = Index(channelNumber, slot);
    if (!present_[i]) return {};
    return {values_[i].data(), count_};
}

double* MeasurementStore::MutableValues(int channelNumber, int slot) {
    const std::size_t i = Index(channelNumber, slot);
    return present_[i] ? values_[i].data() : nullptr;
}

}  // namespace kvo
