// Rotation matrices: the right-hand sense, normalisation of the axis in the
// degree forms, and the zero-axis matrix that reflects through the centre.
#include "foundation/geometry/matrices.h"

#include <gtest/gtest.h>

#include "foundation/geometry/axes.h"
#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

// Checks rotations through two routes: the degree forms, which take an axis point and direction,
// and a matrix built from radians and then applied about a centre. Directions ignore the axis
// point and come back at unit length, whereas points turn about it and keep their offset along the
// axis. The matrix helpers are checked with entries that reveal a swapped row and column.
TEST(Rotations, TurnDirectionsAndPointsCounterClockwise) {
    struct Case {
        Vec3 v, axis_point, axis_direction;
        double degrees;
        Vec3 expected;
    };
    const Case directions[] = {
        {{1, 0, 0}, {7, 7, 7}, {0, 0, 1}, 90, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 5}, 90, {0, 1, 0}},  // axis normalised first
        {{3, 0, 0}, {0, 0, 0}, {0, 0, 1}, 90, {0, 1, 0}},  // result has unit length
        {{1, 0, 0}, {0, 0, 0}, {0, 0, -1}, 90, {0, -1, 0}},
        {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, 90, {0, 0, 1}},
    };
    for (const Case& c : directions)
        EXPECT_TRUE(
            near_vec(rotate_direction_about_axis(c.v, c.axis_point, c.axis_direction, c.degrees), c.expected, 1e-15));
    // In the second case the offset from the axis is (1,0,0), which turns to (0,1,0) and lands on
    // (1,2,0). The last one turns clockwise and keeps its height of 4.
    const Case points[] = {
        {{2, 1, 0}, {1, 1, 0}, {0, 0, 1}, 180, {0, 1, 0}},
        {{2, 1, 0}, {1, 1, 0}, {0, 0, 3}, 90, {1, 2, 0}},
        {{2, 1, 4}, {1, 1, 0}, {0, 0, 1}, -90, {1, 0, 4}},
    };
    for (const Case& c : points)
        EXPECT_TRUE(
            near_vec(rotate_point_about_axis(c.v, c.axis_point, c.axis_direction, c.degrees), c.expected, 1e-15));
}

TEST(Rotations, ZeroAxisGivesCosineTimesIdentity) {
    const Vec3 centre{1, 2, 3};
    const Axis about{centre, {0, 0, 0}};
    const RotationMatrix half = rotation_matrix(centre, {0, 0, 0}, 3.141592653589793);
    // The offset (3,4,0) times cos(pi) = -1 is (-3,-4,0); adding the centre gives (-2,-2,3).
    EXPECT_TRUE(near_vec(rotate_about_centre({4, 6, 3}, about, half), {-2, -2, 3}, 1e-12));
    const RotationMatrix none = rotation_matrix(centre, {0, 0, 0}, 0.0);
    // The cosine of 0 is 1, so the point must come back unchanged to the last bit.
    EXPECT_TRUE(same_bits(rotate_about_centre({4, 6, 3}, about, none), {4, 6, 3}));
}

TEST(Rotations, MatrixHelpersApplyToRowVectors) {
    Matrix3 m;
    m.m = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    // Row vector times matrix: (1,0,0) picks row 0, (0,1,0) row 1.
    EXPECT_TRUE(same_bits(matrix_times_vec({1, 0, 0}, m), {1, 2, 3}));
    EXPECT_TRUE(same_bits(matrix_times_vec({0, 1, 0}, m), {4, 5, 6}));
    const Matrix3 o = outer_product({1, 2, 3}, {4, 5, 6});
    // Row comes from the first vector, column from the second: 2 * 6 = 12. Transposed, this entry
    // would be 3 * 5 = 15.
    EXPECT_EQ(o.m[1][2], 12.0);
    EXPECT_EQ(o.m[2][0], 12.0);
    const Matrix3 sum = matrix_add(matrix_identity(), matrix_scale(m, 2.0));
    EXPECT_EQ(sum.m[0][0], 3.0);
    // Off the diagonal the identity adds nothing, leaving 2 * 8 = 16; on it, 1 + 2 * 1 = 3.
    EXPECT_EQ(sum.m[2][1], 16.0);
}

}  // namespace
}  // namespace kv
