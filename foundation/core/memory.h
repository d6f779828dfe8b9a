// The module's memory manager: every heap block is obtained, resized and
// released under the call-site id of the code that asks, so that one failed
// allocation latches "out of memory" and stops all later growth until the
// next model command, and so that diagnostics can account per call site.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kv {

// Number of the place in the code that allocates, checks an index or polls
// for a break; literal at each call site.
using SiteId = std::int32_t;

// Null when the latch is set or the heap refuses; a failure of a non-zero
// request sets the latch and raises the abort flag. A request for 0 bytes
// answers null and is never a failure.
void* mem_alloc(SiteId site, std::size_t bytes);
// Null block allocates; size 0 releases and answers null. On failure the old
// block stays valid, unmoved and the caller's.
void* mem_realloc(SiteId site, void* block, std::size_t bytes);
// A null block is ignored; releasing works while the latch is set.
void mem_free(SiteId site, void* block);

void mem_set_failure(SiteId site);
int mem_failed();
// Clears the latch only; the abort flag belongs to the break gates.
void mem_reset_failure();

// Per-site accounting. `calls` counts every call with the site; `granted`
// the calls that answered a block; `refused` the non-zero requests answered
// with null; `bytes` the sum of bytes granted; `released` the non-null blocks
// given back (by mem_free, or by mem_realloc to size 0).
struct MemorySiteStats {
    std::int64_t calls = 0;
    std::int64_t granted = 0;
    std::int64_t refused = 0;
    std::int64_t bytes = 0;
    std::int64_t released = 0;
};
MemorySiteStats mem_site_stats(SiteId site);
// Blocks handed out and not yet released, over all sites.
std::int64_t mem_live_blocks();
// Requests that reached the system heap (or the injected refusal).
std::int64_t mem_heap_requests();
// Clears the per-site figures and the heap-request count.
void mem_clear_stats();

// Test hook: when set and it answers true for a request, the heap is treated
// as having refused it. An empty function removes the hook.
using MemoryRefusal = std::function<bool(SiteId site, std::size_t bytes)>;
void mem_set_refusal(MemoryRefusal refusal);

// No refusal hook and the latch cleared; the accounting is kept.
void reset_memory();

}  // namespace kv
