#include "host/dxf/memory_hints.h"

#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace host::dxf {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
constexpr std::size_t kPage = 4096;
#if defined(__GLIBC__)
// The allocator's own defaults: requests from 128 KiB up are mapped on
// their own, and it pads the heap by 128 KiB when it grows it.
constexpr int kDefaultMapThreshold = 128 * 1024;
constexpr int kDefaultTopPad = 128 * 1024;
constexpr std::size_t kMaxMapThreshold = std::size_t{32} << 20;
#endif

}  // namespace

void expect_filled(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // Only whole large pages inside the buffer can be given: its partial
    // ends stay in small pages.
    if (data == nullptr || bytes < kLargePage) return;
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

SmallAllocationReserve::SmallAllocationReserve(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (bytes < kLargePage) return;
    // The allocator grows its heap by what a request lacks plus its
    // padding, and keeps the padding when it gives memory back: a request
    // just over the free top, with the padding raised, leaves a free top of
    // at least `bytes`. The request must come from the heap, not be mapped
    // on its own: the mapping threshold goes above it for that request.
    ::mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes, 1u << 30)));
    raised_ = true;
    const std::size_t request = ::mallinfo2().keepcost + 64;
    if (request >= kMaxMapThreshold) return;
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(request + kPage));
    void* probe = std::malloc(request);
    ::mallopt(M_MMAP_THRESHOLD, kDefaultMapThreshold);
    if (probe == nullptr) return;
    const auto from = reinterpret_cast<std::uintptr_t>(probe);
    const auto to = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    if (to > from) expect_filled(probe, to - from);
    std::free(probe);
#else
    (void)bytes;
#endif
}

SmallAllocationReserve::~SmallAllocationReserve() {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    if (raised_) ::mallopt(M_TOP_PAD, kDefaultTopPad);
#endif
}

}  // namespace host::dxf
