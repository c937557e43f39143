#include "data/measurement_store.h"

#include <algorithm>
#include <vector>
#include <thread>
#include <atomic>
#include <memory>
#include <mutex>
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
    StopSummaries();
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
    StopSummaries();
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

// Gives back the memory of `v` when it is far more than `n` elements need.
template <typename V>
void DropExcess(V& v, std::size_t n) {
    if (v.capacity() > 2 * n + 4096) V().swap(v);
}

// Sizes `v` to `n` elements for a writer that writes every one (no zeroing: see
// NoInitAllocator), reusing its memory.
template <typename V>
void SizeForFill(V& v, std::size_t n) {
    DropExcess(v, n);
    v.resize(n);
}

// Sizes `v` to `n` zeros, reusing its memory.
template <typename V>
void Resize(V& v, std::size_t oldSize, std::size_t n) {
    using T = typename V::value_type;
    DropExcess(v, n);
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
    StopSummaries();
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
    StopSummaries();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (present_[i]) {
            SizeForFill(values_[i], records);
        } else if (!values_[i].empty()) {
            Sequence<double>().swap(values_[i]);
        }
    }
    SizeForFill(timestamps_, records);
    length_ = capacity_ = records;
}

void MeasurementStore::AppendRecord() {
    StopSummaries();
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
    StopSummaries();
    const std::size_t i = Index(channelNumber, slot);
    return present_[i] ? values_[i].data() : nullptr;
}

namespace {

// A sequence and its tiles.
struct SummaryTarget {
    const double* values = nullptr;
    TileRange* plain = nullptr;
    TileRange* filtered = nullptr;  // line channels only
};

}  // namespace

struct MeasurementStore::SummaryJob {
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    std::once_flag joined;
    std::vector<SummaryTarget> targets;
    std::size_t count = 0;
    const std::int64_t* times = nullptr;
    bool ascending = true;  // written by the first worker

    // Waits for the workers; any number of readers may call it at once.
    void Join() {
        std::call_once(joined, [this] {
            for (auto& w : workers) {
                if (w.joinable()) w.join();
            }
        });
    }
    ~SummaryJob() {
        stop = true;
        Join();
    }
    // Targets first, first + step, ...; a few thousand tiles at a time, so that a stop is heard
    // at once.
    void Run(std::size_t first, std::size_t step) {
        if (first == 0) ascending = std::is_sorted(times, times + count);
        const std::size_t tiles = TileCount(count);
        constexpr std::size_t kChunk = 4096;
        for (std::size_t i = first; i < targets.size(); i += step) {
            const SummaryTarget& t = targets[i];
            for (std::size_t k = 0; k < tiles; k += kChunk) {
                if (stop.load(std::memory_order_relaxed)) return;
                const std::size_t end = std::min(tiles, k + kChunk);
                if (t.filtered != nullptr) {
                    SummariseLineTiles(t.values, count, k, end, t.plain, t.filtered);
                } else {
                    SummariseStepTiles(t.values, count, k, end, t.plain);
                }
            }
        }
    }
};

MeasurementStore::MeasurementStore() = default;
MeasurementStore::~MeasurementStore() { job_.reset(); }
MeasurementStore::MeasurementStore(MeasurementStore&&) noexcept = default;
MeasurementStore& MeasurementStore::operator=(MeasurementStore&& other) noexcept {
    // Member by member, a store moved into itself would free the sequences its summaries read.
    if (this != &other) {
        std::destroy_at(this);
        std::construct_at(this, std::move(other));
    }
    return *this;
}

void MeasurementStore::SummariseInBackground() {
    if (job_) return;
    // What the sequences hold: a cleared or released store keeps its count.
    std::size_t count = std::min({count_, length_, timestamps_.size()});
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (present_[i]) count = std::min(count, values_[i].size());
    }
    try {
        // Room for the tiles (the memory is kept from one load to the next).
        const std::size_t tiles = TileCount(count);
        auto job = std::make_unique<SummaryJob>();
        job->count = count;
        job->times = timestamps_.data();
        for (int c = 1; c <= kChannelCount; ++c) {
            for (int s = 1; s <= kSlotCount; ++s) {
                const std::size_t i = Index(c, s);
                auto size = [tiles](Sequence<TileRange>& t, bool wanted) {
                    if (wanted) {
                        SizeForFill(t, tiles);  // every tile is written
                    } else {
                        Sequence<TileRange>().swap(t);
                    }
                };
                size(tiles_[i], present_[i]);
                size(filteredTiles_[i], present_[i] && IsLineChannel(c));
                if (present_[i]) {
                    job->targets.push_back({values_[i].data(), tiles_[i].data(),
                                            IsLineChannel(c) ? filteredTiles_[i].data() : nullptr});
                }
            }
        }
        if (count > 0) {
            const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
            for (std::size_t t = 0; t < threads; ++t) {
                job->workers.emplace_back([j = job.get(), t, threads] { j->Run(t, threads); });
            }
        }
        job_ = std::move(job);
    } catch (...) {
        // No memory or no thread to be had: no summaries (the charts read the records
        // themselves); the threads that started are stopped as the job goes.
    }
}

const MeasurementStore::SummaryJob* MeasurementStore::Summaries() const {
    if (!job_) return nullptr;
    job_->Join();
    return job_.get();
}

void MeasurementStore::StopSummaries() {
    if (!job_) return;
    job_.reset();  // stops and joins
    ++generation_;  // views of the tiles are views of nothing now
}

bool MeasurementStore::HasSummaries() const { return Summaries() != nullptr; }

bool MeasurementStore::TimesAscending() const {
    const SummaryJob* job = Summaries();
    return job != nullptr && job->ascending;
}

std::span<const TileRange> MeasurementStore::Tiles(int channelNumber, int slot, bool filtered) const {
    const SummaryJob* job = Summaries();
    if (job == nullptr) return {};
    const auto& t = (filtered ? filteredTiles_ : tiles_)[Index(channelNumber, slot)];
    return {t.data(), std::min(t.size(), TileCount(job->count))};
}

}  // namespace kvo
