#pragma once
// The timestamps of a store's measurements as its readers see them, whole seconds since
// 30/12/1899 (see common/date_time.h): kept as whole timestamps, or as 32-bit seconds after a
// base (a loaded file: half the memory, and every date a probe writes from 2000 to 2136 fits).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvo {

class TimeColumn {
  public:
    TimeColumn() = default;
    TimeColumn(std::span<const std::int64_t> whole) : whole_(whole.data()), size_(whole.size()) {}
    TimeColumn(const std::vector<std::int64_t>& whole)
        : TimeColumn(std::span<const std::int64_t>(whole)) {}
    TimeColumn(const std::uint32_t* seconds, std::int64_t base, std::size_t size)
        : seconds_(seconds), base_(base), size_(size) {}

    std::int64_t operator[](std::size_t k) const {
        return seconds_ != nullptr ? base_ + seconds_[k] : whole_[k];
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Where element k is held (to ask the processor for it ahead of its use).
    const void* Address(std::size_t k) const {
        return seconds_ != nullptr ? static_cast<const void*>(seconds_ + k)
                                   : static_cast<const void*>(whole_ + k);
    }
    // Of ascending timestamps: the first index whose timestamp is not below `t`, or above it.
    std::size_t LowerBound(std::int64_t t) const {
        return Partition([t](std::int64_t x) { return x < t; });
    }
    std::size_t UpperBound(std::int64_t t) const {
        return Partition([t](std::int64_t x) { return x <= t; });
    }
    // True when no timestamp is below the one before it.
    bool Ascending() const { return seconds_ != nullptr ? Ascending(seconds_) : Ascending(whole_); }

  private:
    template <typename T>
    bool Ascending(const T* v) const {
        for (std::size_t k = 1; k < size_; ++k) {
            if (v[k] < v[k - 1]) return false;
        }
        return true;
    }
    template <typename Below>
    std::size_t Partition(Below below) const {
        std::size_t lo = 0, hi = size_;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (below((*this)[mid])) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return lo;
    }

    const std::uint32_t* seconds_ = nullptr;
    const std::int64_t* whole_ = nullptr;
    std::int64_t base_ = 0;
    std::size_t size_ = 0;
};

}  // namespace kvo
