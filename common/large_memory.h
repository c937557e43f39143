#pragma once
// Sequences of millions of values: growth leaves new elements unwritten (their writer writes
// every one, so zeroing hundreds of megabytes first would only cost time), and large blocks go
// to huge pages where the system offers them (a million measurements span thousands of
// ordinary pages, and the charts jump between them).

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace kvo {

// Uninitialised memory of `bytes` (at least one byte); throws std::bad_alloc.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p) noexcept;

template <typename T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { FreeLarge(p); }
    // Default construction leaves the element unwritten.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// Sizes `v` to `n` elements for a writer that writes every one, reusing its memory unless it
// is far more than `n` need.
template <typename T>
void SizeForFill(LargeVector<T>& v, std::size_t n) {
    if (v.capacity() > 2 * n + 4096) LargeVector<T>().swap(v);
    v.resize(n);
}

}  // namespace kvo
