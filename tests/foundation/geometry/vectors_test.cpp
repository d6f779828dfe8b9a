// Vectors: the dot snap, normalisation that keeps unit and zero vectors, the
// arbitrary-axis rule and the direction tests.
#include "foundation/geometry/vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

TEST(Vectors, NormalizeKeepsZeroAndUnitVectorsBitForBit) {
    EXPECT_TRUE(same_bits(vec_normalize({0, 0, 0}), {0, 0, 0}));
    EXPECT_TRUE(same_bits(vec_normalize({1, 0, 0}), {1, 0, 0}));
    // Scaled by the reciprocal of the length, not divided by it.
    const double r = 1.0 / 5.0;
    EXPECT_TRUE(same_bits(vec_normalize({0, 3, 4}), {0, 3 * r, 4 * r}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Vec3 v = vec_normalize({nan, 0, 0});
    EXPECT_TRUE(std::isnan(v.x));
}

TEST(Vectors, DotSnapIsInclusiveAtOneNanometre) {
    struct Case {
        Vec3 a, b;
        double expected;
    };
    const Case cases[] = {
        {{1e-5, 0, 0}, {1e-5, 0, 0}, 0.0},                                   // 1e-10 snaps
        {{1e-4, 0, 0}, {1e-4, 0, 0}, 1e-8},                                  // above the snap
        {{1, 0, 0}, {0, 1, 0}, 0.0},        {{1e-9, 0, 0}, {1, 0, 0}, 0.0},  // exactly 1e-9 snaps too
        {{-1e-9, 0, 0}, {1, 0, 0}, 0.0},    {{2e-9, 0, 0}, {1, 0, 0}, 2e-9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vec_dot_snapped(c.a, c.b), c.expected) << c.a << " . " << c.b;
    }
    EXPECT_EQ(vec_dot({1e-5, 0, 0}, {1e-5, 0, 0}), 1e-5 * 1e-5);
}

TEST(Vectors, ArbitraryAxisThresholdIsOneSixtyFourthInclusive) {
    struct Case {
        Vec3 n, expected;
    };
    const double k = 0.015625;
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},
        {{0, 0, -1}, {-1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        // At the threshold the world Y axis is the base: Wy x n.
        {{k, k, 1}, vec_normalize(vec_cross({0, 1, 0}, {k, k, 1}))},
        // Just above it the world Z axis is.
        {{0.0157, 0, 1}, vec_normalize(vec_cross({0, 0, 1}, {0.0157, 0, 1}))},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_TRUE(near_vec(arbitrary_x_axis(c.n), c.expected, 0)) << c.n;
    // The threshold applies to the normal as passed, before any scaling.
    EXPECT_TRUE(near_vec(arbitrary_x_axis({0.02, 0, 2}), vec_normalize(vec_cross({0, 0, 1}, {0.02, 0, 2})), 0));
}

TEST(Vectors, AnglesAndTheirSigns) {
    EXPECT_EQ(vector_angle({1, 0, 0}, {0, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(vector_angle({1, 0, 0}, {0, 3, 0}), 90.0);
    EXPECT_DOUBLE_EQ(vector_angle({1, 0, 0}, {-2, 0, 0}), 180.0);
    EXPECT_DOUBLE_EQ(vector_angle({1, 0, 0}, {1, 1, 0}), 45.0);

    struct Case {
        Vec3 a, b, ref;
        double expected;
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 90.0},     {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, -90.0},
        {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, 180.0},   {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, 180.0},
        {{1, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.0},      {{1, 0, 0}, {s, -s, 0}, {0, 0, 1}, -45.0},
        {{1, 0, 0}, {-s, -s, 0}, {0, 0, 1}, -135.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(signed_vector_angle(c.a, c.b, c.ref), c.expected, 1e-12) << c.a << c.b;
}

TEST(Vectors, DirectionTests) {
    EXPECT_EQ(directions_parallel({1, 0, 0}, {-1, 0.01, 0}, 0.0175), 1);
    EXPECT_EQ(directions_parallel({1, 0, 0}, {-1, 0.01, 0}, 0.005), 0);
    EXPECT_EQ(directions_parallel({2, 0, 0}, {5, 0.01, 0}, 0.0175), 1);
    EXPECT_EQ(directions_perpendicular({1, 0, 0}, {0.01, 1, 0}, 1.0), 1);
    EXPECT_EQ(directions_perpendicular({1, 0, 0}, {0.01, 1, 0}, 0.5), 0);
    EXPECT_EQ(directions_same({2, 0, 0}, {7, 0, 0}), 1);
    EXPECT_EQ(directions_same({1, 0, 0}, {1, 1e-12, 0}), 0);

    EXPECT_EQ(vectors_parallel_exact({1, 0, 0}, {0, 0, 0}), 1);  // zero is parallel to all
    EXPECT_EQ(vectors_parallel_exact({1, 2, 3}, {-1, -2, -3}), 1);
    EXPECT_EQ(vectors_parallel_exact({1, 0, 0}, {3, 0, 0}), 1);
    EXPECT_EQ(vectors_parallel_exact({1, 0, 0}, {1, 1e-3, 0}), 0);
}

TEST(Vectors, PerpendicularPartsAndNormalTowardsPoint) {
    EXPECT_TRUE(near_vec(vec_perpendicular_part({0, 0, 0}, {3, 4, 5}, {0, 0, 2}), {3, 4, 0}));
    // From the line through (1,0,0) along x to the point (5,2,0).
    EXPECT_TRUE(near_vec(perpendicular_from_line({1, 0, 0}, {1, 0, 0}, {5, 2, 0}), {0, 2, 0}));
    // On the plane: the normal comes back as passed, unnormalised.
    EXPECT_TRUE(same_bits(normal_towards_point({3, 3, 0}, {0, 0, 0}, {0, 0, 2}), {0, 0, 2}));
    EXPECT_TRUE(same_bits(normal_towards_point({3, 3, 5}, {0, 0, 0}, {0, 0, 1}), {0, 0, 1}));
    EXPECT_TRUE(near_vec(normal_towards_point({3, 3, 5}, {0, 0, 0}, {0, 0, 2}), {0, 0, 1}));
    EXPECT_TRUE(same_bits(normal_towards_point({3, 3, -5}, {0, 0, 0}, {0, 0, 1}), {0, 0, -1}));
}

TEST(Vectors, OrientedNormalTakesTheSenseNearerTheReference) {
    struct Case {
        Vec3 a, b, want;
    };
    const double h = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},   // a x b is -x: b x a
        {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  // a x b is +x
        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  // both square to x: b x a
        {{0, 0, 1}, {h, h, 0}, {h, -h, 0}},  // 45 degrees against 135
    };
    for (const Case& c : cases) EXPECT_TRUE(near_vec(oriented_normal(c.a, c.b, {1, 0, 0}), c.want));
}

}  // namespace
}  // namespace kv
