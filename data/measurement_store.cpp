#include "data/measurement_store.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kvo {

namespace {
constexpr std::size_t kHugePage = 2u << 20;
}  // namespace

void* MeasurementStore::AllocateLarge(std::size_t bytes) {
#ifdef __linux__
    if (bytes >= 2 * kHugePage) {
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, bytes) != 0) throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without it the memory works the same
        return p;
    }
#endif
    void* p = std::malloc(bytes > 0 ? bytes : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void MeasurementStore::FreeLarge(void* p, std::size_t) noexcept { std::free(p); }

std::size_t MeasurementStore::Index(int channelNumber, int slot) {
    if (channelNumber < 1 || channelNumber > kChannelCount || slot < 1 || slot > kSlotCount) {
        throw std::out_of_range("channel or unit slot out of range");
    }
    return static_cast<std::size_t>((channelNumber - 1) * kSlotCount + (slot - 1));
}

void MeasurementStore::ClearStore() {
    ++generation_;
    summariesValid_ = false;
    // The memory stays for the next load, which then costs no fresh pages.
    length_ = 0;
    capacity_ = 0;
    sensors_ = 0;
    present_.fill(false);
}

void MeasurementStore::ReleaseMemory() {
    ClearStore();
    Sequence<std::int64_t>().swap(timestamps_);
    for (auto& v : values_) Sequence<double>().swap(v);
    for (auto& t : tiles_) Sequence<TileRange>().swap(t);
    for (auto& t : filteredTiles_) Sequence<TileRange>().swap(t);
}

void MeasurementStore::Configure(int sensors) {
    summariesValid_ = false;
    sensors_ = std::clamp(sensors, 0, kSlotCount);
    present_.fill(false);
    for (int c = 1; c <= kChannelCount; ++c) {
        if (IsSensorChannel(c)) {
            for (int s = 1; s <= sensors_; ++s) present_[Index(c, s)] = true;
        } else {
            present_[Index(c, 1)] = true;
        }
    }
    // Slots this file does not fill give their memory back; the others keep theirs for reuse.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (!present_[i] && values_[i].capacity() > 0) Sequence<double>().swap(values_[i]);
        if (!present_[i]) {
            Sequence<TileRange>().swap(tiles_[i]);
            Sequence<TileRange>().swap(filteredTiles_[i]);
        }
    }
}

namespace {

// Sizes `v` to `n` zeros, reusing its memory unless that is far more than needed.
template <typename V>
void Resize(V& v, std::size_t oldSize, std::size_t n) {
    using T = typename V::value_type;
    if (v.capacity() > 2 * n + 4096) V().swap(v);
    if (v.capacity() >= n && oldSize <= n) {
        // Keep the first oldSize elements (already valid), zero the rest.
        v.resize(n);
        std::fill(v.begin() + static_cast<std::ptrdiff_t>(oldSize), v.end(), T{});
    } else {
        v.resize(std::min(oldSize, v.size()));
        v.resize(n, T{});
    }
}

}  // namespace

void MeasurementStore::Grow(std::size_t capacity) {
    // Elements below the length keep their values; everything from there up reads 0.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (present_[i]) {
            Resize(values_[i], length_, capacity);
        } else if (!values_[i].empty()) {
            Sequence<double>().swap(values_[i]);  // a slot this file does not fill
        }
    }
    Resize(timestamps_, length_, capacity);
    capacity_ = capacity;
}

void MeasurementStore::Reserve(std::size_t records) {
    if (records > capacity_) Grow(records);
}

void MeasurementStore::SetLengthForFill(std::size_t records) {
    summariesValid_ = false;
    auto size = [records](auto& v) {
        using V = std::remove_reference_t<decltype(v)>;
        if (v.capacity() > 2 * records + 4096) V().swap(v);
        v.resize(records);  // no zeroing: see NoInitAllocator
    };
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (present_[i]) {
            size(values_[i]);
        } else if (!values_[i].empty()) {
            Sequence<double>().swap(values_[i]);
        }
    }
    size(timestamps_);
    length_ = capacity_ = records;
}

void MeasurementStore::AppendRecord() {
    summariesValid_ = false;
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
    summariesValid_ = false;
    const std::size_t i = Index(channelNumber, slot);
    return present_[i] ? values_[i].data() : nullptr;
}

namespace {
bool IsLineChannel(int channelNumber) { return channelNumber >= 1 && channelNumber <= channel::kBattery; }
}  // namespace

void MeasurementStore::PrepareSummaries(std::size_t records) {
    summariesValid_ = false;
    const std::size_t tiles = TileCount(records);
    auto size = [tiles](Sequence<TileRange>& t, bool wanted) {
        if (!wanted) {
            Sequence<TileRange>().swap(t);
            return;
        }
        if (t.capacity() > 2 * tiles + 4096) Sequence<TileRange>().swap(t);
        t.resize(tiles);  // no zeroing: the loader writes every tile
    };
    for (int c = 1; c <= kChannelCount; ++c) {
        for (int s = 1; s <= kSlotCount; ++s) {
            const std::size_t i = Index(c, s);
            size(tiles_[i], present_[i]);
            size(filteredTiles_[i], present_[i] && IsLineChannel(c));
        }
    }
}

TileRange* MeasurementStore::MutableTiles(int channelNumber, int slot, bool filtered) {
    auto& t = (filtered ? filteredTiles_ : tiles_)[Index(channelNumber, slot)];
    return t.empty() ? nullptr : t.data();
}

void MeasurementStore::SetSummaries(bool timesAscending) {
    summariesValid_ = true;
    timesAscending_ = timesAscending;
}

std::span<const TileRange> MeasurementStore::Tiles(int channelNumber, int slot, bool filtered) const {
    if (!summariesValid_) return {};
    const auto& t = (filtered ? filteredTiles_ : tiles_)[Index(channelNumber, slot)];
    return {t.data(), std::min(t.size(), TileCount(count_))};
}

}  // namespace kvo
