// Memory manager: the out-of-memory latch, the abort flag, zero-size
// requests, failed growth and per-site accounting.
#include "foundation/core/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/core/run_flags.h"

namespace kv {
namespace {

// Checks the memory manager by refusing requests through a hook instead of exhausting the heap. A
// refusal sets a latch and the abort flag; while the latch is set, allocation and growth answer
// null without asking the heap, but releasing still works. Latch, flag, hook and counters are
// shared by the whole process, so the fixture clears them before and after each test.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        mem_set_refusal({});
        mem_reset_failure();
        // Cleared by itself because mem_reset_failure leaves the abort flag set.
        set_abort_flag(0);
        mem_clear_stats();
    }
    static void refuse_everything() {
        // True refuses the request; an empty hook lets requests through to the heap again.
        mem_set_refusal([](SiteId, std::size_t) { return true; });
    }
};

TEST_F(MemoryTest, FailedAllocationLatchesAndStopsAskingTheHeap) {
    refuse_everything();
    EXPECT_EQ(mem_alloc(2001, 64), nullptr);
    EXPECT_EQ(mem_failed(), 1);
    EXPECT_EQ(abort_flag(), 1);

    // Once latched, nothing reaches the heap, even a 1-byte request that the
    // heap would now grant.
    mem_set_refusal({});
    // The count is taken after the first failure, so an equal count later proves that neither call
    // got as far as the heap.
    const auto requests = mem_heap_requests();
    EXPECT_EQ(mem_alloc(2002, 1), nullptr);
    EXPECT_EQ(mem_realloc(4001, nullptr, 8), nullptr);
    EXPECT_EQ(mem_heap_requests(), requests);

    // Resetting the latch lets allocations through again but leaves the
    // abort flag to the break gates.
    mem_reset_failure();
    EXPECT_EQ(abort_flag(), 1);
    void* block = mem_alloc(2002, 1);
    ASSERT_NE(block, nullptr);
    mem_free(6001, block);
}

TEST_F(MemoryTest, ZeroBytesAnswerNullAndNeverFail) {
    // With every request refused, a zero-size request that reached the heap would set the latch.
    refuse_everything();
    EXPECT_EQ(mem_alloc(1001, 0), nullptr);
    EXPECT_EQ(mem_realloc(3001, nullptr, 0), nullptr);
    EXPECT_EQ(mem_failed(), 0);
    EXPECT_EQ(abort_flag(), 0);
}

TEST_F(MemoryTest, ReallocToZeroReleasesTheBlock) {
    const auto live = mem_live_blocks();
    void* block = mem_alloc(1001, 16);
    ASSERT_NE(block, nullptr);
    // Null is the success answer here, so callers cannot take null alone as a failure. The release
    // is booked at the realloc's site, 3001.
    EXPECT_EQ(mem_realloc(3001, block, 0), nullptr);
    EXPECT_EQ(mem_live_blocks(), live);
    EXPECT_EQ(mem_failed(), 0);
    EXPECT_EQ(mem_site_stats(3001).released, 1);
}

TEST_F(MemoryTest, FailedGrowthLeavesTheOldBlockIntact) {
    auto* block = static_cast<char*>(mem_alloc(2010, 8));
    ASSERT_NE(block, nullptr);
    // Eight bytes are the seven letters and the closing null, which fill the block exactly.
    std::memcpy(block, "abcdefg", 8);

    refuse_everything();
    // The result is not assigned to block: the old block is still owned by the caller, and
    // overwriting the pointer would lose it.
    EXPECT_EQ(mem_realloc(4010, block, 4096), nullptr);
    EXPECT_EQ(mem_failed(), 1);
    EXPECT_STREQ(block, "abcdefg");

    // With the latch set the heap is not asked, and the block stays too.
    mem_set_refusal({});
    EXPECT_EQ(mem_realloc(4010, block, 16), nullptr);
    EXPECT_STREQ(block, "abcdefg");

    // Releasing still works while latched.
    const auto live = mem_live_blocks();
    mem_free(6010, block);
    EXPECT_EQ(mem_live_blocks(), live - 1);
}

TEST_F(MemoryTest, SetFailureWithAnySiteLatches) {
    for (SiteId site : {-1099, 0, 9999}) {
        // Both are cleared in each round, or the second and third site would pass on what the
        // first one set.
        mem_reset_failure();
        set_abort_flag(0);
        mem_set_failure(site);
        EXPECT_EQ(mem_failed(), 1) << site;
        EXPECT_EQ(abort_flag(), 1) << site;
    }
}

TEST_F(MemoryTest, NullReleaseIsIgnored) {
    const auto live = mem_live_blocks();
    mem_free(6001, nullptr);
    EXPECT_EQ(mem_live_blocks(), live);
    EXPECT_EQ(mem_site_stats(6001).released, 0);
}

TEST_F(MemoryTest, PerSiteAccountingIsExact) {
    const auto live = mem_live_blocks();
    void* a = mem_alloc(2020, 10);
    void* b = mem_alloc(2020, 30);
    void* c = mem_alloc(2021, 5);
    a = mem_realloc(4020, a, 100);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(mem_live_blocks(), live + 3);

    // A refused request is counted at its own site, with no bytes.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 4021; });
    // b stays valid after the refusal and is released below at site 6020.
    EXPECT_EQ(mem_realloc(4021, b, 1000), nullptr);
    mem_set_refusal({});
    mem_reset_failure();

    mem_free(6020, a);
    mem_free(6020, b);
    mem_free(6021, c);
    mem_free(6021, nullptr);
    EXPECT_EQ(mem_live_blocks(), live);

    struct Expected {
        SiteId site;
        MemorySiteStats stats;
    };
    // The figures are calls, granted, refused, bytes and released. Site 2020 has 10 + 30 = 40
    // bytes; 4020 counts the full new size of 100, not the growth of 90. Releasing null at 6021
    // counts as a call but not as a release, hence 2 and 1.
    const Expected table[] = {
        {2020, {2, 2, 0, 40, 0}}, {2021, {1, 1, 0, 5, 0}}, {4020, {1, 1, 0, 100, 0}}, {4021, {1, 0, 1, 0, 0}},
        {6020, {2, 0, 0, 0, 2}},  {6021, {2, 0, 0, 0, 1}}, {7777, {0, 0, 0, 0, 0}},
    };
    for (const auto& row : table) {
        const MemorySiteStats got = mem_site_stats(row.site);
        EXPECT_EQ(got.calls, row.stats.calls) << row.site;
        EXPECT_EQ(got.granted, row.stats.granted) << row.site;
        EXPECT_EQ(got.refused, row.stats.refused) << row.site;
        EXPECT_EQ(got.bytes, row.stats.bytes) << row.site;
        EXPECT_EQ(got.released, row.stats.released) << row.site;
    }
}

}  // namespace
}  // namespace kv
