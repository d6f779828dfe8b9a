// Memory manager under call-site ids: the out-of-memory latch, the per-site
// accounting and the refusal hook that tests use to simulate a full heap.
#include "foundation/core/memory.h"

#include <cstdlib>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/core/run_flags.h"

namespace kv {
namespace {

// Call-site ids below this bound are counted in a plain array by id (every
// site the module names is), the rest in a hashed map.
constexpr SiteId kNumberedSites = 10000;

struct MemoryState {
    std::int32_t latch = 0;
    std::vector<MemorySiteStats> numbered_sites;  // empty until a site is counted
    std::unordered_map<SiteId, MemorySiteStats> sites;
    std::int64_t live_blocks = 0;
    std::int64_t heap_requests = 0;
    MemoryRefusal refusal;
};

MemoryState& memory_state() {
    // Never destroyed: module-wide tables may release blocks during exit.
    static MemoryState* state = new MemoryState;
    return *state;
}

// Accounting must never turn a successful allocation into a failure, so a
// shortage while recording is ignored.
MemorySiteStats* site_stats(SiteId site) {
    try {
        MemoryState& state = memory_state();
        if (site < 0 || site >= kNumberedSites) return &state.sites[site];
        if (state.numbered_sites.empty()) state.numbered_sites.resize(kNumberedSites);
        return &state.numbered_sites[static_cast<std::size_t>(site)];
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void count_call(SiteId site, void* answer, std::size_t bytes, bool refused) {
    MemorySiteStats* stats = site_stats(site);
    if (stats == nullptr) return;
    ++stats->calls;
    if (answer != nullptr) {
        ++stats->granted;
        stats->bytes += static_cast<std::int64_t>(bytes);
    }
    if (refused) ++stats->refused;
}

void count_release(SiteId site) {
    --memory_state().live_blocks;
    if (MemorySiteStats* stats = site_stats(site)) ++stats->released;
}

bool heap_refuses(SiteId site, std::size_t bytes) {
    MemoryState& state = memory_state();
    ++state.heap_requests;
    return state.refusal && state.refusal(site, bytes);
}

}  // namespace

void* mem_alloc(SiteId site, std::size_t bytes) {
    MemoryState& state = memory_state();
    if (state.latch == 1 || bytes == 0) {
        count_call(site, nullptr, bytes, bytes != 0);
        return nullptr;
    }
    void* block = heap_refuses(site, bytes) ? nullptr : std::malloc(bytes);
    if (block == nullptr) {
        mem_set_failure(site);
        count_call(site, nullptr, bytes, true);
        return nullptr;
    }
    ++state.live_blocks;
    count_call(site, block, bytes, false);
    return block;
}

void* mem_realloc(SiteId site, void* block, std::size_t bytes) {
    MemoryState& state = memory_state();
    if (state.latch == 1) {
        count_call(site, nullptr, bytes, true);
        return nullptr;
    }
    if (block == nullptr) {
        // Same as a fresh allocation, but accounted under this site.
        if (bytes == 0) {
            count_call(site, nullptr, bytes, false);
            return nullptr;
        }
        void* fresh = heap_refuses(site, bytes) ? nullptr : std::malloc(bytes);
        if (fresh == nullptr) {
            mem_set_failure(site);
            count_call(site, nullptr, bytes, true);
            return nullptr;
        }
        ++state.live_blocks;
        count_call(site, fresh, bytes, false);
        return fresh;
    }
    if (bytes == 0) {
        std::free(block);
        count_call(site, nullptr, bytes, false);
        count_release(site);
        return nullptr;
    }
    void* moved = heap_refuses(site, bytes) ? nullptr : std::realloc(block, bytes);
    if (moved == nullptr) {
        mem_set_failure(site);
        count_call(site, nullptr, bytes, true);
        return nullptr;
    }
    count_call(site, moved, bytes, false);
    return moved;
}

void mem_free(SiteId site, void* block) {
    if (MemorySiteStats* stats = site_stats(site)) ++stats->calls;
    if (block == nullptr) return;
    std::free(block);
    count_release(site);
}

void mem_set_failure(SiteId /*site*/) {
    memory_state().latch = 1;
    set_abort_flag(1);
}

int mem_failed() { return memory_state().latch; }

void mem_reset_failure() { memory_state().latch = 0; }

void reset_memory() {
    mem_set_refusal({});
    mem_reset_failure();
}

MemorySiteStats mem_site_stats(SiteId site) {
    const MemoryState& state = memory_state();
    if (site >= 0 && site < kNumberedSites) {
        const auto at = static_cast<std::size_t>(site);
        return at < state.numbered_sites.size() ? state.numbered_sites[at] : MemorySiteStats{};
    }
    const auto found = state.sites.find(site);
    return found == state.sites.end() ? MemorySiteStats{} : found->second;
}

std::int64_t mem_live_blocks() { return memory_state().live_blocks; }

std::int64_t mem_heap_requests() { return memory_state().heap_requests; }

void mem_clear_stats() {
    MemoryState& state = memory_state();
    // The live-block count stays: blocks handed out before still count.
    state.numbered_sites.clear();
    state.sites.clear();
    state.heap_requests = 0;
}

void mem_set_refusal(MemoryRefusal refusal) { memory_state().refusal = std::move(refusal); }

}  // namespace kv
