/*
 * Serves each size from malloc; zero bytes become one, and failure becomes std::bad_alloc.
 */
#include <cstdlib>
#include <new>

#include "common/large_memory.h"

namespace kvo {

void* AllocateLarge(std::size_t bytes) {
    void* p = std::malloc(bytes > 0 ? bytes : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void FreeLarge(void* p) noexcept {
    std::free(p);
}

}  // namespace kvo
