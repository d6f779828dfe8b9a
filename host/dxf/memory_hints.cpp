#include "host/dxf/memory_hints.h"

#include <sys/mman.h>

#include <cstdint>

namespace host::dxf {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

}  // namespace

void expect_filled(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the buffer can be given: its partial
    // ends stay in small pages, and a buffer under two large pages gains
    // next to nothing.
    if (data == nullptr || bytes < 2 * kLargePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
    if (last <= first) return;
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace host::dxf
