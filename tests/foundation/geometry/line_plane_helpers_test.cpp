// Line and plane helpers: where planes meet, nearest points of lines given
// with directions of any length, parameters, coincidence, and pick proximity.
#include "foundation/geometry/line_plane_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

// Checks line and plane helpers against small cases whose answers can be worked out by hand. A
// line is a point plus a direction that also carries length, so the same value serves as an
// infinite line or as a segment ending at point plus direction. The geometry tolerances are shared
// state, reset before and after each test so that no change leaks into the next. Exact results are
// compared bit for bit, rounded ones within a tolerance.
class LinePlaneHelpers : public ::testing::Test {
protected:
    void SetUp() override { reset_geometry_tolerances(); }
    void TearDown() override { reset_geometry_tolerances(); }
};

TEST_F(LinePlaneHelpers, BuildersAndPlaneIntersection) {
    // A zero normal stays zero. From the same two points the plane gets a unit normal, while the
    // segment keeps the full chord of length 4.
    EXPECT_TRUE(same_bits(make_plane({1, 2, 3}, {0, 0, 0}).direction, {0, 0, 0}));
    EXPECT_TRUE(same_bits(plane_from_two_points({1, 0, 0}, {1, 0, 4}).direction, {0, 0, 1}));
    EXPECT_TRUE(same_bits(segment_from_two_points({1, 0, 0}, {1, 0, 4}).direction, {0, 0, 4}));

    // The direction is the first normal crossed with the second: z x x = +y. Swapping the planes
    // below flips it to -y, so argument order matters to callers.
    const LineValue l = plane_intersection_line({{0, 0, 0}, {0, 0, 1}}, {{0, 0, 0}, {1, 0, 0}});
    EXPECT_TRUE(near_vec(l.point, {0, 0, 0}));
    EXPECT_TRUE(same_bits(l.direction, {0, 1, 0}));
    const LineValue r = plane_intersection_line({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 1}});
    EXPECT_TRUE(same_bits(r.direction, {0, -1, 0}));
    // The point is the one nearest the origin.
    const LineValue m = plane_intersection_line({{0, 0, 2}, {0, 0, 1}}, {{3, 7, 0}, {1, 0, 0}});
    // The planes are z = 2 and x = 3; the 7 in the second plane's point drops out because y = 0 is
    // nearest the origin.
    EXPECT_TRUE(near_vec(m.point, {3, 0, 2}));
}

TEST_F(LinePlaneHelpers, NearestPointsOfLinesWithAnyDirectionLength) {
    struct Case {
        LineValue a, b;
        Vec3 qa, qb;
        double distance;
    };
    const Case cases[] = {
        // Parallel: A's point and B's point level with it.
        {{{0, 0, 0}, {1, 0, 0}}, {{5, 2, 0}, {3, 0, 0}}, {0, 0, 0}, {0, 2, 0}, 2},
        {{{0, 0, 0}, {1, 0, 0}}, {{5, 2, 0}, {-0.5, 0, 0}}, {0, 0, 0}, {0, 2, 0}, 2},
        // Crossing: the crossing point twice.
        {{{0, 0, 0}, {2, 2, 0}}, {{4, 0, 0}, {-3, 3, 0}}, {2, 2, 0}, {2, 2, 0}, 0},
        // Skew, with chords rather than unit directions.
        {{{0, 0, 0}, {10, 0, 0}}, {{3, -1, 4}, {1, 1, 0}}, {4, 0, 0}, {4, 0, 4}, 4},
        // Perpendicular.
        {{{0, 0, 0}, {0, 0, 7}}, {{1, 5, 3}, {2, 0, 0}}, {0, 0, 3}, {0, 5, 3}, 5},
    };
    for (const Case& c : cases) {
        Vec3 qa;
        Vec3 qb;
        // Starting values that no case expects, so an output left unwritten fails the checks.
        double distance = -1;
        int32_t found = 0;
        nearest_points_of_lines(c.a, c.b, qa, qb, distance, found);
        EXPECT_EQ(found, 1);
        EXPECT_TRUE(near_vec(qa, c.qa, 1e-12)) << c.a.direction << c.b.direction;
        EXPECT_TRUE(near_vec(qb, c.qb, 1e-12)) << c.a.direction << c.b.direction;
        EXPECT_NEAR(distance, c.distance, 1e-12);
    }
    // Directions within rounding of parallel must not divide by nearly zero.
    Vec3 qa;
    Vec3 qb;
    double distance = -1;
    int32_t found = 0;
    nearest_points_of_lines({{0, 0, 0}, {1, 1e-9, 0}}, {{0, 1, 0}, {3, 3e-9, 0}}, qa, qb, distance, found);
    EXPECT_TRUE(std::isfinite(qb.x) && std::isfinite(distance));
    // The lines are one unit apart in y; the looser tolerance allows for the tiny slope.
    EXPECT_NEAR(distance, 1.0, 1e-6);
}

TEST_F(LinePlaneHelpers, Parameters) {
    const LineValue l{{0.1, 0.2, 0.3}, {0.7, 0.11, 0.13}};
    EXPECT_TRUE(
        same_bits(line_point_at_parameter(l, 1.0), {0.1 + 0.7, 0.2 + 0.11, 0.3 + 0.13}));  // no product at t = 1
    EXPECT_TRUE(same_bits(line_point_at_parameter(l, -0.0), l.point));
    // The parameter counts multiples of the direction, not distance: this direction is about 0.72
    // long, yet 2.5 comes back as 2.5.
    EXPECT_NEAR(line_parameter_of_point(l, line_point_at_parameter(l, 2.5)), 2.5, 1e-12);
    // A direction of no length gives parameter 0 instead of a division by zero.
    EXPECT_EQ(line_parameter_of_point({{0, 0, 0}, {0, 0, 0}}, {5, 5, 5}), 0.0);
}

TEST_F(LinePlaneHelpers, LinesCoincide) {
    const LineValue a{{0, 0, 0}, {4, 0, 0}};
    EXPECT_EQ(lines_coincide(a, {{4, 0, 0}, {-4, 0, 0}}, 1e-6), 1);  // crosswise pairing
    EXPECT_EQ(lines_coincide(a, {{0, 0, 0}, {4, 0, 0}}, 1e-6), 1);
    EXPECT_EQ(lines_coincide(a, {{0, 0, 0}, {3, 0, 0}}, 1e-6), 0);  // shorter segment
    // The far ends are about 5.66 apart, within the tolerance of 10, so only the direction test
    // can reject this pair.
    EXPECT_EQ(lines_coincide(a, {{0, 0, 0}, {0, 4, 0}}, 10), 0);    // not parallel
}

TEST_F(LinePlaneHelpers, LinesOnCylinders) {
    const CylinderRecord k = make_cylinder_record(2.0, {0, 0, 0}, {0, 0, 1});
    // Parallel to the axis at exactly the radius, 2; neither the reversed sense nor the length 3
    // matters.
    EXPECT_EQ(axes_at_distance({{0, 2, 5}, {0, 0, -3}}, k), 1);
    EXPECT_EQ(axes_at_distance({{0, 2.1, 5}, {0, 0, 1}}, k), 0);
    // Still 2 from the axis, but square to it, so distance alone is not enough.
    EXPECT_EQ(axes_at_distance({{0, 2, 5}, {1, 0, 0}}, k), 0);
    CylinderRecord elliptic = k;
    elliptic.circular = 0;
    EXPECT_EQ(axes_at_distance({{0, 2, 5}, {0, 0, 1}}, elliptic), 0);

    // The gap is the distance from line to axis less the radius: 5 - 2 = 3 here, and 1 - 2 = -1
    // below, negative once the line cuts into the cylinder.
    EXPECT_NEAR(line_cylinder_gap({{0, 5, 0}, {1, 0, 0}}, k), 3.0, 1e-12);
    EXPECT_NEAR(line_cylinder_gap({{0, 1, 0}, {2, 0, 0}}, k), -1.0, 1e-12);
}

TEST_F(LinePlaneHelpers, PickProximityToArcs) {
    const ArcRecord circle = arc_from_circle({0, 0, 0}, {0, 0, 1}, 5);
    const LineValue down_centre{{0, 0, 10}, {0, 0, -1}};
    // The line pierces the arc's plane at the centre, giving 0 - 5 = -5: negative means inside the
    // circle.
    EXPECT_NEAR(line_circle_arc_distance(down_centre, circle), -5.0, 1e-12);
    EXPECT_NEAR(segment_distance({{5.1, 0, 10}, {0, 0, -1}}, circle), 0.1, 1e-12);

    const ArcRecord quarter = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 5, 5, 0, 90);
    // Coordinates of a point at 45 degrees, 5.1 from the centre, so within the quarter's sweep and
    // 0.1 outside its radius.
    const double s = 5.1 * std::sqrt(0.5);
    EXPECT_NEAR(line_circle_arc_distance({{s, s, 1}, {0, 0, 1}}, quarter), 0.1, 1e-12);
    // Beyond the end (0,5): minus the distance to the nearer end.
    EXPECT_NEAR(line_circle_arc_distance({{-1, 5, 1}, {0, 0, 1}}, quarter), -1.0, 1e-12);
    // Before the start (5,0), which is 2 away and nearer than (0,5). A negative result can
    // therefore mean past an end as well as inside the circle.
    EXPECT_NEAR(line_circle_arc_distance({{5, -2, 1}, {0, 0, 1}}, quarter), -2.0, 1e-12);

    // Seen edge-on: a pick line in the arc's plane crossing the arc.
    EXPECT_NEAR(line_circle_arc_distance({{3, -10, 0}, {0, 1, 0}}, quarter), 0.0, 1e-12);
    // Lifted 0.5 above the plane, the line passes over the crossing at (3,4,0), and the height is
    // the distance.
    EXPECT_NEAR(line_circle_arc_distance({{3, -10, 0.5}, {0, 1, 0}}, quarter), 0.5, 1e-12);

    const ArcRecord ellipse = arc_from_angles({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, 0, 180);
    // The top of the ellipse is at (1,3), only 1 away; the expected 3 is the distance to the
    // centre (1,1), matching the centre distance below.
    EXPECT_NEAR(segment_distance({{1, 4, 0}, {0, 0, 1}}, ellipse), 3.0, 1e-12);
    EXPECT_NEAR(line_arc_centre_distance({{1, 4, 0}, {0, 0, 1}}, ellipse), 3.0, 1e-12);
}

}  // namespace
}  // namespace kv
