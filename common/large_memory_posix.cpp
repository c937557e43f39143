/*
 * Blocks of 4 MiB and more are aligned to 2 MiB and hinted for huge pages; smaller ones come from
 * malloc.
 */
#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "common/large_memory.h"

namespace kvo {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void* AllocateLarge(std::size_t bytes) {
    void* p = nullptr;
    if (bytes >= 2 * kHugePage) {
        if (posix_memalign(&p, kHugePage, bytes) != 0) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without it the memory works the same
#endif
        return p;
    }
    p = std::malloc(bytes > 0 ? bytes : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

// One free serves both kinds, since posix_memalign memory is released that way too.
void FreeLarge(void* p) noexcept {
    std::free(p);
}

}  // namespace kvo
