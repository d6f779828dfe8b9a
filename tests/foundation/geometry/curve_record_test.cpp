// Curve records: growth one point at a time under the memory manager's
// call-site ids, all-or-nothing arrays when memory runs out, deep copies,
// and the three ways of refitting a curve onto new end points.
#include "foundation/geometry/curve_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/core/memory.h"
#include "foundation/geometry/plane_geometry.h"
#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

class CurveRecords : public ::testing::Test {
protected:
    void SetUp() override {
        mem_set_refusal({});
        mem_reset_failure();
        mem_clear_stats();
    }
    void TearDown() override {
        mem_set_refusal({});
        mem_reset_failure();
    }

    static CurveRecord curve_of(const std::vector<Vec3>& points) {
        CurveRecord c;
        curve_clear(&c);
        for (Vec3 p : points) curve_append_point(p, &c);
        return c;
    }

    static bool all_arrays_null(const CurveRecord& c) {
        bool null = c.point_params == nullptr && c.fit_points == nullptr;
        for (auto* p : c.point_values) null = null && p == nullptr;
        for (auto* p : c.point_flags) null = null && p == nullptr;
        for (auto* p : c.point_vectors) null = null && p == nullptr;
        return null;
    }
};

TEST_F(CurveRecords, AppendGrowsOnePointAtATimeUnderItsSites) {
    CurveRecord c = curve_of({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(c.last_index, 2);
    EXPECT_EQ(c.capacity, 3);
    for (SiteId site : {2006, 2007, 2008, 2009, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018, 2019})
        EXPECT_EQ(mem_site_stats(site).granted, 1) << site;
    for (SiteId site = 4001; site <= 4013; ++site) EXPECT_EQ(mem_site_stats(site).granted, 2) << site;
    EXPECT_EQ(mem_site_stats(2010).calls, 0);
    EXPECT_EQ(c.point_vectors[0][1].x, 0.0);
    curve_free(&c);
    for (SiteId site = 6006; site <= 6018; ++site) EXPECT_EQ(mem_site_stats(site).released, 1) << site;
    EXPECT_TRUE(all_arrays_null(c));
    EXPECT_EQ(c.capacity, 0);
    EXPECT_EQ(mem_live_blocks(), 0);
}

TEST_F(CurveRecords, ShortageLeavesRecordWhole) {
    // The fourth array of a new record is refused: none of the thirteen stays.
    mem_set_refusal([](SiteId site, std::size_t) { return site == 2009; });
    CurveRecord c;
    curve_clear(&c);
    curve_append_point({1, 2, 3}, &c);
    EXPECT_TRUE(all_arrays_null(c));
    EXPECT_EQ(c.capacity, 0);
    EXPECT_EQ(c.last_index, 0);
    EXPECT_EQ(mem_live_blocks(), 0);

    // Growth of an existing record refused: it keeps its points.
    mem_set_refusal({});
    mem_reset_failure();
    c = curve_of({{0, 0, 0}, {1, 1, 0}});
    mem_set_refusal([](SiteId site, std::size_t) { return site == 4005; });
    curve_append_point({2, 2, 0}, &c);
    EXPECT_EQ(c.last_index, 1);
    EXPECT_GE(c.capacity, c.last_index + 1);
    EXPECT_EQ(mem_failed(), 1);
    EXPECT_TRUE(same_bits(c.fit_points[1], {1, 1, 0}));
    // While the latch is set nothing grows and copies come back empty.
    const CurveRecord copy = curve_from_arrays(c);
    EXPECT_TRUE(all_arrays_null(copy));
    EXPECT_EQ(copy.last_index, 0);
    curve_free(&c);
    EXPECT_EQ(mem_live_blocks(), 0);
}

TEST_F(CurveRecords, CopySetAndLength) {
    CurveRecord c = curve_of({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}});
    EXPECT_EQ(curve_polygon_length(c), 17.0);
    c.reserved_ints = {1, 2, 3, 4};
    c.point_params[1] = 0.5;
    CurveRecord d = curve_from_arrays(c);
    EXPECT_NE(d.fit_points, c.fit_points);
    EXPECT_EQ(d.last_index, 2);
    EXPECT_EQ(d.point_params[1], 0.5);
    EXPECT_EQ(d.reserved_ints[0], 1);
    EXPECT_EQ(d.reserved_ints[1], 0);  // the second is never copied
    EXPECT_EQ(d.reserved_ints[3], 4);
    curve_set_point(1, {9, 9, 9}, &d);
    EXPECT_TRUE(same_bits(c.fit_points[1], {3, 4, 0}));  // the source is untouched
    EXPECT_EQ(d.point_params[1], 0.0);
    curve_set_point(3, {7, 7, 7}, &d);  // past the last point
    curve_set_point(-1, {7, 7, 7}, &d);
    EXPECT_EQ(d.last_index, 2);
    EXPECT_TRUE(same_bits(d.fit_points[2], {3, 4, 12}));

    CurveRecord one = curve_of({{1, 1, 1}});
    const CurveRecord empty = curve_from_arrays(one);
    EXPECT_TRUE(all_arrays_null(empty));
    EXPECT_EQ(curve_polygon_length(one), 0.0);
    curve_free(&c);
    curve_free(&d);
    curve_free(&one);
    EXPECT_EQ(mem_live_blocks(), 0);
}

TEST_F(CurveRecords, RefitModeOneTurnsAndScales) {
    CurveRecord c = curve_of({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    curve_refit_ends(1, 0, {0, 0, 0}, {0, 4, 0}, &c);
    EXPECT_TRUE(near_vec(c.fit_points[1], {-2, 2, 0}, 1e-12));
    EXPECT_TRUE(same_bits(c.fit_points[2], {0, 4, 0}));
    curve_free(&c);

    // With a shift as well: the shape follows the start.
    c = curve_of({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    curve_refit_ends(1, 0, {10, 0, 0}, {12, 0, 0}, &c);
    EXPECT_TRUE(near_vec(c.fit_points[1], {11, 1, 0}, 1e-12));
    curve_free(&c);

    // Opposite chord: the interior is reflected through the new start.
    c = curve_of({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    curve_refit_ends(1, 0, {0, 0, 0}, {-2, 0, 0}, &c);
    EXPECT_TRUE(near_vec(c.fit_points[1], {-1, -1, 0}, 1e-12));
    curve_free(&c);

    // Equal new ends: the curve becomes the two points.
    c = curve_of({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    curve_refit_ends(1, 0, {3, 3, 0}, {3, 3, 0}, &c);
    EXPECT_EQ(c.last_index, 1);
    EXPECT_TRUE(same_bits(c.fit_points[0], {3, 3, 0}));
    EXPECT_TRUE(same_bits(c.fit_points[1], {3, 3, 0}));
    curve_free(&c);
    EXPECT_EQ(mem_live_blocks(), 0);
}

TEST_F(CurveRecords, RefitModeOneWithClosedOldChordNeverMakesNaN) {
    // A closed loop: its old ends coincide, so there is no old chord to scale.
    CurveRecord c = curve_of({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {0, 0, 0}});
    curve_refit_ends(1, 0, {1, 0, 0}, {3, 0, 0}, &c);
    for (int32_t i = 0; i <= c.last_index; ++i) {
        const Vec3 p = c.fit_points[i];
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
    // The interior is carried by the start's shift only.
    EXPECT_TRUE(same_bits(c.fit_points[1], {2, 1, 0}));
    EXPECT_TRUE(same_bits(c.fit_points[2], {3, 0, 0}));
    curve_free(&c);
}

TEST_F(CurveRecords, RefitModeZeroAndOtherModes) {
    struct Case {
        int32_t mode;
        Vec3 s, e;
        Vec3 interior;
    };
    // The curve (0,0,0) (1,1,0) (2,0,0).
    const Case cases[] = {
        {0, {1, 0, 0}, {3, 0, 0}, {2, 1, 0}},  // both ends moved by (1,0,0)
        {0, {1, 0, 0}, {2, 1, 0}, {2, 1, 0}},  // equal distances, other directions
        {0, {0, 0, 0}, {3, 0, 0}, {1, 1, 0}},  // only the end moved
        {2, {1, 0, 0}, {3, 0, 0}, {1, 1, 0}},  // any other mode: ends only
        {-1, {1, 0, 0}, {3, 0, 0}, {1, 1, 0}},
    };
    for (const Case& k : cases) {
        CurveRecord c = curve_of({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
        c.point_params[1] = 0.25;
        curve_refit_ends(k.mode, 0, k.s, k.e, &c);
        EXPECT_TRUE(same_bits(c.fit_points[0], k.s));
        EXPECT_TRUE(same_bits(c.fit_points[2], k.e));
        EXPECT_TRUE(near_vec(c.fit_points[1], k.interior, 1e-15)) << "mode " << k.mode;
        EXPECT_EQ(c.point_params[1], 0.25);  // interior fields other than the point stay
        curve_free(&c);
    }
    // A two-point curve only gets its ends; an empty one is left alone.
    CurveRecord two = curve_of({{0, 0, 0}, {1, 0, 0}});
    curve_refit_ends(1, 0, {5, 0, 0}, {5, 5, 0}, &two);
    EXPECT_TRUE(same_bits(two.fit_points[0], {5, 0, 0}));
    EXPECT_TRUE(same_bits(two.fit_points[1], {5, 5, 0}));
    curve_free(&two);
    CurveRecord empty;
    curve_clear(&empty);
    curve_refit_ends(1, 0, {5, 0, 0}, {5, 5, 0}, &empty);
    curve_refit_ends(1, 0, {5, 0, 0}, {5, 5, 0}, nullptr);
    EXPECT_TRUE(all_arrays_null(empty));
}

}  // namespace
}  // namespace kv
