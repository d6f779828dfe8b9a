// Axes: offsets that leave the point alone for a zero distance, the bisecting
// plane, turns about another axis, and the plane tests with the tolerances.
#include "foundation/geometry/axes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

// Passes small hand-worked axes to the axis functions and compares what comes back. The same
// point-and-direction record serves as a line in some calls and, in others, as a plane whose
// normal is the direction. Vectors expected to be exact are compared bit for bit, rounded ones
// through near_vec. The geometry tolerances are shared state that one test changes, so the fixture
// resets them before and after each test.
class Axes : public ::testing::Test {
protected:
    void SetUp() override { reset_geometry_tolerances(); }
    void TearDown() override { reset_geometry_tolerances(); }
};

TEST_F(Axes, MakeAndMove) {
    const Axis a = make_axis({1, 2, 3}, {0, 0, 2});
    EXPECT_TRUE(same_bits(a.direction, {0, 0, 1}));
    // A zero vector has no unit form and must come back as zero, not as NaN.
    EXPECT_TRUE(same_bits(make_axis({1, 2, 3}, {0, 0, 0}).direction, {0, 0, 0}));
    // The offset direction is normalised first: y goes from 2 to 2 + 2 = 4, not to 2 + 2 * 3 = 8.
    EXPECT_TRUE(same_bits(axis_offset(a, {0, 3, 0}, 2).point, {1, 4, 3}));
    EXPECT_TRUE(same_bits(axis_offset(a, {0, 0, 0}, 0.0).point, {1, 2, 3}));
    EXPECT_TRUE(same_bits(axis_offset(a, {0, 0, 0}, -0.0).point, {1, 2, 3}));
    // The direction is copied as it is, without normalisation.
    const Axis raw{{0, 0, 0}, {0, 2, 0}};
    EXPECT_TRUE(same_bits(axis_offset(raw, {1, 0, 0}, 1).direction, {0, 2, 0}));
    // The shift is scaled by the stored direction, whose length is 2 here: 1.5 * 2 = 3.
    EXPECT_TRUE(same_bits(axis_shift_along(raw, 1.5).point, {0, 3, 0}));
}

TEST_F(Axes, BetweenAxes) {
    const Axis x0{{0, 0, 0}, {1, 0, 0}};
    const Axis x4{{4, 0, 0}, {1, 0, 0}};
    const Axis x4_reversed{{4, 0, 0}, {-1, 0, 0}};
    // The reversed second axis must give the same result, so the two directions cannot simply be
    // added: they would cancel to zero.
    for (const Axis& other : {x4, x4_reversed}) {
        const Axis mid = axis_between_axes(x0, other);
        EXPECT_TRUE(same_bits(mid.point, {2, 0, 0}));
        EXPECT_TRUE(same_bits(mid.direction, {1, 0, 0}));
    }
    const Axis y0{{0, 0, 0}, {0, 1, 0}};
    const Axis bis = axis_between_axes(x0, y0);
    const double s = std::sqrt(0.5);
    EXPECT_TRUE(near_vec(bis.direction, {s, s, 0}, 1e-15));
    EXPECT_TRUE(near_vec(bis.point, {0, 0, 0}, 1e-15));
}

TEST_F(Axes, TurnAboutAnotherAxis) {
    // The turned axis takes its point from the pivot, so its own starting point must not matter.
    for (const Vec3 p : {Vec3{0, 0, 0}, Vec3{9, -3, 2}}) {
        const Axis r = rotate_axis_about_axis({p, {1, 0, 0}}, 90, {{5, 5, 0}, {0, 0, 1}});
        EXPECT_TRUE(same_bits(r.point, {5, 5, 0}));
        EXPECT_TRUE(near_vec(r.direction, {0, 1, 0}, 1e-15));
    }
    // About the line where x = 2 and y = 3 meet (parallel to z).
    const Axis r =
        rotate_axis_about_axis_projected({{0, 0, 0}, {1, 0, 0}}, 90, {{2, 0, 0}, {1, 0, 0}}, {{0, 3, 0}, {0, 1, 0}});
    EXPECT_TRUE(near_vec(r.point, {2, 3, 0}, 1e-15));
    EXPECT_TRUE(near_vec(r.direction, {0, 1, 0}, 1e-15));
}

TEST_F(Axes, PlaneComparisons) {
    const Axis b{{0, 0, 1}, {0, 0, 1}};
    // Opposite normals still describe one plane, and the gap of 0.000005 is within 1e-5.
    EXPECT_EQ(planes_coincide({{5, 5, 1.000005}, {0, 0, -1}}, b, 1e-5), 1);
    EXPECT_EQ(planes_coincide({{5, 5, 1.0001}, {0, 0, 1}}, b, 1e-5), 0);
    // Parallel within the angle sine only.
    EXPECT_EQ(planes_coincide({{0, 0, 1}, vec_normalize({0.01, 0, 1})}, b, 1e-5), 1);
    // The tilt's sine is about 0.03, above the default limit but below the 0.05 set next.
    EXPECT_EQ(planes_coincide({{0, 0, 1}, vec_normalize({0.03, 0, 1})}, b, 1e-5), 0);
    geometry_tolerances().angle_sine = 0.05;
    EXPECT_EQ(planes_coincide({{0, 0, 1}, vec_normalize({0.03, 0, 1})}, b, 1e-5), 1);

    const Axis a{{0, 0, 3}, {0, 0, 1}};
    EXPECT_EQ(plane_parallel_in_range(a, b, 2.0, 2.5), 1);  // s = 2 exactly at lo
    EXPECT_EQ(plane_parallel_in_range(a, b, 1.0, 2.0), 1);  // and at hi
    EXPECT_EQ(plane_parallel_in_range(a, b, 2.5, 3.0), 0);
    // The separation counts as 3 - 1 = +2, so a negative range misses it.
    EXPECT_EQ(plane_parallel_in_range(a, b, -3.0, -1.0), 0);
}

TEST_F(Axes, ArcAxesAndSymmetry) {
    ArcRecord upper = arc_through_three_points({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    Axis sym = arc_symmetry_axis(upper);
    EXPECT_TRUE(near_vec(sym.point, {0, 0, 0}));
    EXPECT_TRUE(near_vec(sym.direction, {0, 1, 0}));
    // The axis points from the centre towards the arc's middle point, so the lower half gives -y.
    ArcRecord lower = arc_through_three_points({-1, 0, 0}, {0, -1, 0}, {1, 0, 0});
    EXPECT_TRUE(near_vec(arc_symmetry_axis(lower).direction, {0, -1, 0}));

    const ArcRecord circle = arc_from_circle({1, 2, 3}, {0, 0, 4}, 2.0);
    const Axis axis = arc_axis(circle);
    EXPECT_TRUE(same_bits(axis.point, {1, 2, 3}));
    EXPECT_TRUE(near_vec(axis.direction, {0, 0, 1}));
}

TEST_F(Axes, PlaneTouchingCylinderAlongItsLength) {
    const Axis plane{{0, 2, 0}, {0, 1, 0}};
    EXPECT_EQ(segment_at_plane_distance(plane, make_cylinder_record(2.0, {0, 0, 0}, {0, 0, 1})), 1);
    // The cylinder starts 2 from the plane but ends at 2 - 0.8 = 1.2, so it does not touch along
    // its length.
    EXPECT_EQ(segment_at_plane_distance(plane, make_cylinder_record(2.0, {0, 0, 0}, {0.6, 0.8, 0})), 0);
    EXPECT_EQ(segment_at_plane_distance(plane, make_cylinder_record(1.9, {0, 0, 0}, {0, 0, 1})), 0);
}

}  // namespace
}  // namespace kv
