// Arc records: three-point arcs (including the collinear case that must not
// produce a centre at the origin), angle builders with wrap-around and
// negative radii, cylinder sections, angles, fractions and sampling.
#include "foundation/geometry/arcs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"
#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

class Arcs : public ::testing::Test {
protected:
    void SetUp() override { reset_geometry_tolerances(); }
    void TearDown() override { reset_geometry_tolerances(); }
};

::testing::AssertionResult is_degenerate_at(const ArcRecord& a, Vec3 p) {
    if (a.kind != 1 || a.radius1 != 0.0 || a.radius2 != 0.0)
        return ::testing::AssertionFailure() << "kind " << a.kind << " radii " << a.radius1;
    for (Vec3 q : {a.centre, a.ref0, a.ref90, a.start, a.mid, a.end})
        if (!same_bits(q, p)) return ::testing::AssertionFailure() << q << " is not " << p;
    return ::testing::AssertionSuccess();
}

TEST_F(Arcs, ThreePointsDegenerateCases) {
    struct Case {
        Vec3 p1, p2, p3;
    };
    const Case cases[] = {
        {{1, 1, 0}, {2, 2, 0}, {1, 1, 0}},  // p1 = p3
        {{1, 1, 0}, {1, 1, 0}, {3, 2, 0}},  // p1 = p2
        {{1, 1, 0}, {3, 2, 0}, {3, 2, 0}},  // p2 = p3
        // Three distinct points on one line have no circle: the planes through
        // them share no point, and the record must not take a direction for a
        // centre.
        {{1, 1, 0}, {2, 2, 0}, {5, 5, 0}},
        {{0, 0, 0}, {3, 0, 0}, {1, 0, 0}},
        {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(is_degenerate_at(arc_through_three_points(c.p1, c.p2, c.p3), c.p1)) << c.p1 << c.p2 << c.p3;
}

TEST_F(Arcs, ThreePointsGeneralAndNearSemicircle) {
    const ArcRecord a = arc_through_three_points({6, 1, 0}, {1 + 5 * 0.6, 1 + 5 * 0.8, 0}, {1, 6, 0});
    EXPECT_TRUE(near_vec(a.centre, {1, 1, 0}, 1e-12));
    EXPECT_NEAR(a.radius1, 5.0, 1e-12);
    EXPECT_EQ(a.radius1, a.radius2);
    EXPECT_EQ(a.kind, 1);
    EXPECT_NEAR(point_distance(a.ref0, a.centre), 5.0, 1e-12);
    EXPECT_NEAR(point_distance(a.ref90, a.centre), 5.0, 1e-12);
    double a1 = 0;
    double a2 = 0;
    arc_angles(a, a1, a2);
    EXPECT_NEAR(a2 - a1, 90.0, 1e-9);  // counter-clockwise from start to end

    // The middle point is slightly off the circle: the centre snaps to the
    // chord's midpoint and the middle point is carried onto the circle.
    const ArcRecord half = arc_through_three_points({-1, 0, 0}, {0, 1.005, 0}, {1, 0, 0});
    EXPECT_TRUE(same_bits(half.centre, {0, 0, 0}));
    EXPECT_EQ(half.radius1, 1.0);
    EXPECT_TRUE(near_vec(half.mid, {0, 1, 0}, 1e-15));
}

TEST_F(Arcs, FromCircle) {
    const ArcRecord c = arc_from_circle({1, 2, 3}, {0, 0, 2}, -2.0);
    EXPECT_EQ(c.kind, 0);
    EXPECT_EQ(c.radius1, 2.0);
    EXPECT_TRUE(same_bits(c.ref0, {3, 2, 3}));
    EXPECT_TRUE(same_bits(c.ref90, {1, 4, 3}));
    EXPECT_TRUE(same_bits(c.start, c.ref0));
    EXPECT_TRUE(same_bits(c.end, c.ref0));
    EXPECT_TRUE(same_bits(c.mid, {-1, 2, 3}));
    const ArcRecord f = arc_from_circle_axes({0, 0, 0}, {0, 3, 0}, {-2, 0, 0}, {9, 9, 9}, 1.0);
    EXPECT_TRUE(same_bits(f.ref0, {0, 1, 0}));
    EXPECT_TRUE(same_bits(f.ref90, {-1, 0, 0}));
    EXPECT_EQ(f.kind, 0);
}

TEST_F(Arcs, FromAnglesClosedAndWrapAround) {
    const Vec3 o{0, 0, 0};
    const Vec3 x{1, 0, 0};
    const Vec3 y{0, 1, 0};
    for (const std::array<double, 2> angles : {std::array<double, 2>{0.0, 360.0}, std::array<double, 2>{90.0, -270.0},
                                               std::array<double, 2>{0.0, 2 * 3.141592653589793 * kDegreesPerRadian}}) {
        const ArcRecord c = arc_from_angles(o, x, y, 2, 2, angles[0], angles[1]);
        EXPECT_EQ(c.kind, 0);
        EXPECT_TRUE(same_bits(c.start, c.ref0));
        EXPECT_TRUE(same_bits(c.end, c.ref0));
        EXPECT_TRUE(same_bits(c.mid, {-2, 0, 0}));
    }
    EXPECT_EQ(arc_from_angles(o, x, y, 2, 2, 0.0, 359.9).kind, 1);

    const ArcRecord w = arc_from_angles(o, x, y, 1, 1, 300, 60);
    EXPECT_EQ(w.kind, 1);
    EXPECT_TRUE(near_vec(w.mid, {1, 0, 0}, 1e-15));  // halfway along the sweep
    EXPECT_TRUE(near_vec(w.start, {0.5, -std::sqrt(0.75), 0}, 1e-15));
    EXPECT_TRUE(near_vec(w.end, {0.5, std::sqrt(0.75), 0}, 1e-15));
    double a1 = 0;
    double a2 = 0;
    arc_angles(w, a1, a2);
    EXPECT_NEAR(a1, 300.0, 1e-9);
    EXPECT_NEAR(a2, 420.0, 1e-9);
}

TEST_F(Arcs, FromAnglesNegativeRadiusMirrors) {
    const Vec3 o{0, 0, 0};
    const Vec3 x{1, 0, 0};
    const Vec3 y{0, 1, 0};
    struct Case {
        double r1, r2;
        Vec3 start, mid, end;
    };
    const double h = std::sqrt(0.5) * 2;
    const Case cases[] = {
        {2, 2, {2, 0, 0}, {h, h, 0}, {0, 2, 0}},
        // Mirrored across the plane normal to X: the quarter now runs from 90
        // to 180, still counter-clockwise, with the ends exchanged.
        {-2, 2, {0, 2, 0}, {-h, h, 0}, {-2, 0, 0}},
        {2, -2, {0, -2, 0}, {h, -h, 0}, {2, 0, 0}},
        {-2, -2, {-2, 0, 0}, {-h, -h, 0}, {0, -2, 0}},
    };
    for (const Case& c : cases) {
        const ArcRecord a = arc_from_angles(o, x, y, c.r1, c.r2, 0, 90);
        EXPECT_EQ(a.radius1, 2.0);
        EXPECT_EQ(a.radius2, 2.0);
        EXPECT_TRUE(same_bits(a.ref0, {2, 0, 0}));  // ref0 stays on +X
        EXPECT_TRUE(near_vec(a.start, c.start, 1e-15)) << c.r1 << "," << c.r2;
        EXPECT_TRUE(near_vec(a.mid, c.mid, 1e-15)) << c.r1 << "," << c.r2;
        EXPECT_TRUE(near_vec(a.end, c.end, 1e-15)) << c.r1 << "," << c.r2;
    }
}

TEST_F(Arcs, CylinderSectionAtRightAngleAndAtSixtyDegrees) {
    const CylinderRecord k = make_cylinder_record(1.5, {1, 1, -3}, {1, 1, -2});
    const ArcRecord c = cylinder_section_in_plane(k, {{0, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(c.kind, 0);
    EXPECT_EQ(c.radius1, 1.5);
    EXPECT_EQ(c.radius2, 1.5);
    EXPECT_TRUE(near_vec(c.centre, {1, 1, 0}));

    // The plane tilted by 60 degrees from the axis direction.
    const double s = std::sin(60 * kRadiansPerDegree);
    const double co = std::cos(60 * kRadiansPerDegree);
    const ArcRecord e = cylinder_section_in_plane(k, {{0, 0, 0}, {0, s, co}});
    EXPECT_EQ(e.kind, 0);
    EXPECT_NEAR(e.radius1, 3.0, 1e-12);
    EXPECT_EQ(e.radius2, 1.5);
    EXPECT_NEAR(point_distance(e.ref0, e.centre), 3.0, 1e-12);
    EXPECT_NEAR(point_distance(e.ref90, e.centre), 1.5, 1e-12);
    EXPECT_TRUE(same_bits(e.start, e.ref0));
    EXPECT_TRUE(same_bits(e.end, e.ref0));
    // Every sampled point of the section lies on the cylinder and in the plane.
    std::vector<Vec3> pts(13);
    arc_to_points(e, 13, pts);
    for (Vec3 p : pts) {
        EXPECT_NEAR(point_line_distance(p, k.axis.point, k.axis.direction), 1.5, 1e-12);
        EXPECT_NEAR(vec_dot(vec_sub(p, {0, 0, 0}), {0, s, co}), 0.0, 1e-12);
    }
}

TEST_F(Arcs, EqualityAndClosedness) {
    const ArcRecord circle = arc_from_circle({0, 0, 0}, {0, 0, 1}, 1);
    const ArcRecord open = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0, 90);
    EXPECT_EQ(arcs_equal(circle, open, 1e-6), 1);  // a closed first argument ignores the ends
    EXPECT_EQ(arcs_equal(open, circle, 1e-6), 0);
    EXPECT_EQ(arcs_equal(open, open, 0.0), 1);
    ArcRecord bigger = open;
    bigger.radius2 = 1.1;
    EXPECT_EQ(arcs_equal(open, bigger, 1e-6), 0);

    ArcRecord nearly = open;
    nearly.end = {nearly.start.x, nearly.start.y + 5e-6, 0};
    EXPECT_EQ(arc_is_full_circle(nearly), 1);
    geometry_tolerances().lo_length = 1e-6;
    EXPECT_EQ(arc_is_full_circle(nearly), 0);
}

TEST_F(Arcs, AnglesOfArcs) {
    struct Case {
        ArcRecord arc;
        double a1, a2;
    };
    const Vec3 o{0, 0, 0};
    const Vec3 x{1, 0, 0};
    const Vec3 y{0, 1, 0};
    const Case cases[] = {
        {arc_from_angles(o, x, y, 1, 1, 270, 90), 270, 450},
        {arc_from_angles(o, x, y, 1, 1, 10, 350), 10, 350},
        {arc_from_circle(o, {0, 0, 1}, 3), 0, 360},
        {arc_from_angles(o, x, y, 4, 2, 30, 120), 30, 120},  // ellipse: parametric angles
        {arc_default(), 0, 0},
    };
    for (const Case& c : cases) {
        double a1 = -1;
        double a2 = -1;
        arc_angles(c.arc, a1, a2);
        EXPECT_NEAR(a1, c.a1, 1e-9);
        EXPECT_NEAR(a2, c.a2, 1e-9);
    }
}

TEST_F(Arcs, PointFractionUsesTrueCoordinatesAtAnyRadius) {
    const Vec3 o{0, 0, 0};
    const Vec3 x{1, 0, 0};
    const Vec3 y{0, 1, 0};
    // A full circle of radius 2: a point at 80 degrees must read 80 degrees.
    const ArcRecord circle = arc_from_circle(o, {0, 0, 1}, 2);
    const Vec3 p80 = arc_point_at_angle(circle, 80);
    EXPECT_NEAR(arc_point_fraction(circle, p80) * 360.0, 80.0, 1e-9);
    struct Case {
        ArcRecord arc;
        double degrees;
        double fraction;
    };
    const Case cases[] = {
        {arc_from_angles(o, x, y, 1, 1, 300, 60), 10, (370.0 - 300.0) / 120.0},
        {arc_from_angles(o, x, y, 1, 1, 300, 60), 200, -1.0},
        {arc_from_angles(o, x, y, 5, 5, 300, 60), 10, (370.0 - 300.0) / 120.0},
        {arc_from_angles(o, x, y, 0.5, 0.5, 0, 180), 135, 0.75},
        {arc_from_angles(o, x, y, 7, 7, 0, 180), 260, -1.0},
        {arc_from_angles(o, x, y, 4, 2, 0, 180), 60, 60.0 / 180.0},  // ellipse
        {arc_from_angles(o, x, y, 3, 3, 0, 90), 90, 1.0},
    };
    for (const Case& c : cases) {
        const Vec3 p = arc_point_at_angle(c.arc, c.degrees);
        EXPECT_NEAR(arc_point_fraction(c.arc, p), c.fraction, 1e-9)
            << "radius " << c.arc.radius1 << " at " << c.degrees;
    }
    EXPECT_EQ(arc_point_fraction(arc_default(), {1, 0, 0}), -1.0);
    const ArcRecord quarter = arc_from_angles(o, x, y, 2, 2, 0, 90);
    EXPECT_TRUE(near_vec(arc_point_at_fraction(quarter, 0.5), {std::sqrt(2.0), std::sqrt(2.0), 0}, 1e-15));
    EXPECT_TRUE(same_bits(arc_point_at_fraction(arc_default(), 0.5), {0, 0, 0}));
}

TEST_F(Arcs, SamplingPoints) {
    const ArcRecord circle = arc_from_circle({1, 0, 0}, {0, 0, 1}, 1);
    std::vector<Vec3> pts(37);
    arc_to_points(circle, 37, pts);
    EXPECT_TRUE(same_bits(pts.front(), circle.ref0));
    EXPECT_TRUE(near_vec(pts.back(), circle.ref0, 1e-12));
    EXPECT_TRUE(near_vec(pts[9], {1, 1, 0}, 1e-12));  // a quarter turn after 9 steps

    const ArcRecord quarter = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0, 90);
    std::vector<Vec3> q(3);
    arc_to_points(quarter, 3, q);
    EXPECT_TRUE(near_vec(q[0], {1, 0, 0}, 1e-15));
    EXPECT_TRUE(near_vec(q[1], {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15));
    EXPECT_TRUE(near_vec(q[2], {0, 1, 0}, 1e-15));

    const ArcRecord ellipse = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, 0, 180);
    std::vector<Vec3> e(3);
    arc_to_points(ellipse, 3, e);
    EXPECT_TRUE(near_vec(e[1], {0, 2, 0}, 1e-12));
    EXPECT_TRUE(near_vec(e[2], {-4, 0, 0}, 1e-12));

    // Never writes past the buffer it is given.
    std::vector<Vec3> small(2, Vec3{9, 9, 9});
    arc_to_points(circle, 37, std::span<Vec3>(small).first(1));
    EXPECT_TRUE(same_bits(small[1], {9, 9, 9}));
}

TEST_F(Arcs, MoveEnds) {
    ArcRecord a = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, 0, 180);
    // Shifting both ends by the same vector carries the arc along (mode 0).
    arc_move_ends(0, {3, 0, 0}, {1, 0, 0}, a);
    EXPECT_TRUE(near_vec(a.centre, {2, 0, 0}, 1e-12));
    EXPECT_NEAR(a.radius1, 1.0, 1e-12);
    // Mode 1 scales the shape onto a longer chord.
    arc_move_ends(1, {4, 0, 0}, {0, 0, 0}, a);
    EXPECT_TRUE(near_vec(a.centre, {2, 0, 0}, 1e-9));
    EXPECT_NEAR(a.radius1, 2.0, 1e-9);
    // Equal ends give the degenerate record.
    arc_move_ends(1, {5, 5, 0}, {5, 5, 0}, a);
    EXPECT_TRUE(is_degenerate_at(a, {5, 5, 0}));
}

TEST_F(Arcs, PointOnArcInPlane) {
    const ArcRecord quarter = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2, 0, 90);
    // The foot of the centre on the plane x = 2 is (2,0,0): the arc's start.
    EXPECT_EQ(point_on_arc_in_plane(quarter, {{2, 5, 0}, {1, 0, 0}}, 0.0175), 1);
    EXPECT_EQ(point_on_arc_in_plane(quarter, {{-2, 5, 0}, {1, 0, 0}}, 0.0175), 0);
    const ArcRecord ellipse = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, 0, 180);
    EXPECT_EQ(point_on_arc_in_plane(ellipse, {{0, 2, 0}, {0, 1, 0}}, 0.0175), 1);
    // A plane not normal to either axis of the ellipse is not tested at all.
    EXPECT_EQ(point_on_arc_in_plane(ellipse, {{0, 2, 0}, vec_normalize({1, 1, 0})}, 0.0175), 0);
}

}  // namespace
}  // namespace kv
