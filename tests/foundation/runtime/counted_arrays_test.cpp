// Counted arrays: growth by one under the fixed call-site ids, failed appends
// changing nothing, release, and the parallel-direction search.
#include "foundation/runtime/counted_arrays.h"

#include <gtest/gtest.h>

#include "foundation/core/memory.h"
#include "foundation/core/run_flags.h"

namespace kv {
namespace {

// Grows counted arrays by appending to them and checks the elements, the count and the memory
// manager's statistics for each call site. Elements are read from index 1 up to the count, so slot
// 0 takes up room without being looked at. The statistics, the failure state and the abort flag
// outlive a test, which is why the first are cleared before it and the other two put back after
// it.
class CountedArraysTest : public ::testing::Test {
protected:
    void SetUp() override { mem_clear_stats(); }
    void TearDown() override {
        mem_set_refusal({});
        mem_reset_failure();
        set_abort_flag(0);
    }
};

TEST_F(CountedArraysTest, AppendGrowsByOneUnderItsSites) {
    int* ints = nullptr;
    std::int32_t count = 0;
    append_int(7, ints, count);
    ASSERT_NE(ints, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ints[1], 7);
    append_int(8, ints, count);
    append_int(9, ints, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ints[1], 7);
    EXPECT_EQ(ints[3], 9);
    // The first append asks for two ints, slot 0 and the element. The next two go through the
    // growth site and ask for 3 and then 4 ints.
    EXPECT_EQ(mem_site_stats(2049).bytes, 2 * static_cast<std::int64_t>(sizeof(int)));
    EXPECT_EQ(mem_site_stats(4032).granted, 2);
    EXPECT_EQ(mem_site_stats(4032).bytes, (3 + 4) * static_cast<std::int64_t>(sizeof(int)));

    free_int_array(ints);
    EXPECT_EQ(ints, nullptr);
    EXPECT_EQ(mem_site_stats(6037).released, 1);
    free_int_array(ints);  // twice: nothing happens the second time
    EXPECT_EQ(mem_site_stats(6037).released, 1);
}

TEST_F(CountedArraysTest, FailedAppendLeavesArrayAndCount) {
    Vec3* points = nullptr;
    std::int32_t count = 0;
    append_point({1, 2, 3}, points, count);
    Vec3* const before = points;

    // Nothing lifts this failure before TearDown, so it also hits the first append to the second
    // array below.
    mem_set_failure(0);
    append_point({4, 5, 6}, points, count);
    EXPECT_EQ(points, before);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(points[1].z, 3.0);

    // A first append that fails leaves the empty array empty.
    SixDoubles* history = nullptr;
    std::int32_t history_count = 0;
    append_six_doubles(SixDoubles{}, history, history_count);
    EXPECT_EQ(history, nullptr);
    EXPECT_EQ(history_count, 0);

    free_point_array(points);
}

TEST_F(CountedArraysTest, EntityNamesKeepBothWords) {
    ads_name* names = nullptr;
    std::int32_t count = 0;
    const ads_name a = {11, 12};
    const ads_name b = {21, 22};
    append_ads_name(a, names, count);
    append_ads_name(b, names, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[1][0], 11);
    EXPECT_EQ(names[1][1], 12);
    EXPECT_EQ(names[2][0], 21);
    EXPECT_EQ(names[2][1], 22);
    // Only the first append is charged to this site; the second one is growth.
    EXPECT_EQ(mem_site_stats(2051).granted, 1);
    free_ads_name_array(names);
    EXPECT_EQ(mem_site_stats(6039).released, 1);
}

TEST_F(CountedArraysTest, FindsTheFirstExactlyParallelDirection) {
    Vec3* dirs = nullptr;
    std::int32_t count = 0;
    // A null array with count 0 is a valid input. The answer 0 means not found and cannot be
    // mistaken for a hit, because elements start at 1.
    EXPECT_EQ(find_point_in_array({1, 0, 0}, dirs, count), 0);
    append_point_alt({1, 0.1, 0}, dirs, count);
    append_point_alt({0, 1, 0}, dirs, count);
    append_point_alt({-1, 0, 0}, dirs, count);
    append_point_alt({2, 0, 0}, dirs, count);
    // Opposite directions count as parallel: (-1, 0, 0) in slot 3 is met before (2, 0, 0) in slot
    // 4, while (1, 0.1, 0) in slot 1 is near but not exact.
    EXPECT_EQ(find_point_in_array({1, 0, 0}, dirs, count), 3);
    EXPECT_EQ(find_point_in_array({0, 0, 1}, dirs, count), 0);
    free_point_array(dirs);
}

}  // namespace
}  // namespace kv
