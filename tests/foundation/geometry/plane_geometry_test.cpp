// Point, line and plane geometry: the unsnapped axis shortcuts against the
// snapped general distance, three planes with and without a common point,
// circle and cylinder crossings in their point order, and the predicates.
#include "foundation/geometry/plane_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

class PlaneGeometry : public ::testing::Test {
protected:
    void SetUp() override { reset_geometry_tolerances(); }
    void TearDown() override { reset_geometry_tolerances(); }
};

TEST_F(PlaneGeometry, SignedPlaneDistance) {
    struct Case {
        Vec3 p, q, n;
        double expected;
    };
    const Case cases[] = {
        {{3, 7, 1}, {1, 0, 0}, {1, 0, 0}, 2.0},
        {{3, 7, 1}, {1, 0, 0}, {-1, 0, 0}, -2.0},
        {{3, 7, 1}, {1, 0, 0}, {0.6, 0.8, 0}, 0.6 * 2 + 0.8 * 7},
        // The general form snaps, the axis shortcuts do not.
        {{0, 0, 5e-10}, {0, 0, 0}, {0, 0.6, 0.8}, 0.0},
        {{0, 0, 5e-10}, {0, 0, 0}, {0, 0, 1}, 5e-10},
        {{0, 5e-10, 0}, {0, 0, 0}, {0, -1, 0}, -5e-10},
    };
    for (const Case& c : cases) EXPECT_NEAR(signed_plane_distance(c.p, c.q, c.n), c.expected, 1e-15) << c.p << c.n;
    EXPECT_EQ(signed_plane_distance({0, 0, 5e-10}, {0, 0, 0}, {0, 0.6, 0.8}), 0.0);
}

TEST_F(PlaneGeometry, ThreePlanes) {
    int32_t found = -1;
    const Vec3 p =
        three_plane_intersection({{1, 0, 0}, {1, 0, 0}}, {{0, 2, 0}, {0, 1, 0}}, {{0, 0, 3}, {0, 0, 1}}, &found);
    EXPECT_TRUE(near_vec(p, {1, 2, 3}, 1e-15));
    EXPECT_EQ(found, 1);
    // Normals in one plane: no common point; the answer is nB x nC.
    const double s = std::sqrt(0.5);
    const Vec3 nb{s, s, 0};
    const Vec3 nc{0, 1, 0};
    const Vec3 d = three_plane_intersection({{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, nb}, {{2, 2, 0}, nc}, &found);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(same_bits(d, vec_cross(nb, nc)));
    // Without a flag the call behaves the same.
    EXPECT_TRUE(same_bits(three_plane_intersection({{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, nb}, {{2, 2, 0}, nc}),
                          vec_cross(nb, nc)));
}

TEST_F(PlaneGeometry, LineMeetsPlaneAndProjections) {
    int32_t found = -1;
    EXPECT_TRUE(same_bits(line_plane_intersection({{0, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}}, found), {0, 0, 0}));
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(near_vec(line_plane_intersection({{0, 0, 0}, {0, 0, 1}}, {{0, 0, 5}, {0, 0, -2}}, found), {0, 0, 0}));
    EXPECT_EQ(found, 1);

    EXPECT_TRUE(same_bits(project_point_to_plane({1, 2, 0}, {0, 0, 0}, {0, 0, 1}), {1, 2, 0}));
    EXPECT_TRUE(near_vec(project_point_to_plane({1, 2, 7}, {0, 0, 3}, {0, 0, 1}), {1, 2, 3}));
    EXPECT_TRUE(near_vec(mirror_point_in_plane({1, 2, 7}, {0, 0, 3}, {0, 0, 1}), {1, 2, -1}));
    EXPECT_TRUE(near_vec(plane_foot_of_point({0, 0, 3}, {1, 2, 7}, {0, 0, 1}), {1, 2, 3}));
    EXPECT_TRUE(near_vec(project_along_normal({0, 0, 3}, {1, 2, 7}, {0, 0, 1}), {1, 2, 3}));
    // Along a direction that never reaches the plane: the plane point.
    EXPECT_TRUE(same_bits(project_along_normal({0, 0, 3}, {1, 2, 7}, {0, 0, 0}), {0, 0, 3}));
    EXPECT_TRUE(same_bits(point_along({1, 1, 1}, {5, 5, 5}, -0.0), {1, 1, 1}));
    EXPECT_TRUE(same_bits(offset_point({1, 1, 1}, {0, 5, 0}, 2), {1, 3, 1}));
}

TEST_F(PlaneGeometry, Distances) {
    EXPECT_DOUBLE_EQ(point_distance({0, 0, 0}, {3, 4, 12}), 13.0);
    EXPECT_DOUBLE_EQ(point_line_distance({0, 5, 0}, {7, 0, 0}, {3, 0, 0}), 5.0);
    EXPECT_EQ(point_line_distance({0, 5, 0}, {7, 0, 0}, {0, 0, 0}), 0.0);
    const CylinderRecord k = make_cylinder_record(2.0, {0, 0, 0}, {0, 0, 1});
    EXPECT_DOUBLE_EQ(cylinder_surface_distance({1, 0, 4}, k), 1.0);
    EXPECT_DOUBLE_EQ(cylinder_surface_distance({3, 0, 4}, k), -1.0);
}

TEST_F(PlaneGeometry, CircleCircleCases) {
    const PlaneValue plane{{0, 0, 0}, {0, 0, 1}};
    const auto circle = [](double r, double x) { return make_cylinder_record(r, {x, 0, 0}, {x, 0, 1}); };
    struct Case {
        double r1, x1, r2, x2;
        int32_t expected;
    };
    const Case cases[] = {
        {1, 0, 1, 2, 1},    // touching outside
        {1, 0, 1, 1.5, 2},  // crossing
        {1, 0, 1, 3, 0},    // apart
        {3, 0, 1, 2, 1},    // touching inside
        {3, 0, 1, 1, 0},    // one inside the other
        {1, 0, 2, 0, 0},    // concentric
    };
    for (const Case& c : cases)
        EXPECT_EQ(circle_circle_case(plane, circle(c.r1, c.x1), circle(c.r2, c.x2), 1e-5), c.expected)
            << c.r1 << "@" << c.x1 << " " << c.r2 << "@" << c.x2;
}

TEST_F(PlaneGeometry, CircleCirclePointsAndTheirOrder) {
    const PlaneValue plane{{0, 0, 0}, {0, 0, 1}};
    Vec3 p1{9, 9, 9};
    Vec3 p2{9, 9, 9};
    EXPECT_EQ(circle_circle_intersection(plane, make_cylinder_record(1, {0, 0, 0}, {0, 0, 1}),
                                         make_cylinder_record(1, {1, 0, 0}, {1, 0, 1}), p1, p2),
              2);
    const double h = std::sqrt(0.75);
    EXPECT_TRUE(near_vec(p1, {0.5, -h, 0}));
    EXPECT_TRUE(near_vec(p2, {0.5, h, 0}));

    // Touching inside: the point lies on the larger circle, whichever is first.
    EXPECT_EQ(circle_circle_intersection(plane, make_cylinder_record(1, {2, 0, 0}, {2, 0, 1}),
                                         make_cylinder_record(3, {0, 0, 0}, {0, 0, 1}), p1, p2),
              1);
    EXPECT_TRUE(near_vec(p1, {3, 0, 0}));
    EXPECT_TRUE(same_bits(p1, p2));

    EXPECT_EQ(circle_circle_intersection(plane, make_cylinder_record(1, {0, 0, 0}, {0, 0, 1}),
                                         make_cylinder_record(1, {5, 0, 0}, {5, 0, 1}), p1, p2),
              0);
    EXPECT_TRUE(same_bits(p1, {0, 0, 0}));
    EXPECT_TRUE(same_bits(p2, {0, 0, 0}));
}

TEST_F(PlaneGeometry, LineCylinderPointsAndTheirOrder) {
    const CylinderRecord k = make_cylinder_record(1.0, {0, 0, 0}, {0, 0, 1});
    struct Case {
        LineValue line;
        int32_t count;
        Vec3 p1, p2;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {1, 0, 0}}, 2, {1, 0, 0}, {-1, 0, 0}},
        {{{0, 0, 0}, {-3, 0, 0}}, 2, {-1, 0, 0}, {1, 0, 0}},
        {{{5, 1, 0}, {1, 0, 0}}, 1, {0, 1, 0}, {}},  // touching
        {{{0, 2, 0}, {1, 0, 0}}, 0, {}, {}},
        // A line of zero length is a point, measured against the axis line.
        {{{0, 0, 7}, {0, 0, 0}}, 1, {0, 0, 7}, {}},
        {{{0, 0.5, 7}, {0, 0, 0}}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Vec3 p1;
        Vec3 p2;
        const int32_t n = line_cylinder_intersection(c.line, k, p1, p2);
        EXPECT_EQ(n, c.count) << c.line.point << c.line.direction;
        if (n >= 1) {
            EXPECT_TRUE(near_vec(p1, c.p1, 1e-12));
        }
        if (n == 2) {
            EXPECT_TRUE(near_vec(p2, c.p2, 1e-12));
        }
    }
    // A cylinder of radius zero counts as its axis point.
    const CylinderRecord dot = make_cylinder_record(0.0, {1, 1, 0}, {1, 1, 1});
    Vec3 p1;
    Vec3 p2;
    EXPECT_EQ(line_cylinder_intersection({{0, 1, 0}, {1, 0, 0}}, dot, p1, p2), 1);
    EXPECT_TRUE(same_bits(p1, {1, 1, 0}));
    EXPECT_EQ(line_cylinder_intersection({{0, 2, 0}, {1, 0, 0}}, dot, p1, p2), 0);
}

TEST_F(PlaneGeometry, LineAndArcs) {
    // Quarter arc of radius 2 from (2,0) to (0,2).
    const ArcRecord quarter = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2, 0, 90);
    Vec3 p1{7, 7, 7};
    Vec3 p2{7, 7, 7};
    // The plane x = 1 (standing on the drawing) cuts the circle at y = +-sqrt(3).
    EXPECT_EQ(line_arc_intersection({{1, 0, 0}, {1, 0, 0}}, quarter, p1, p2), 1);
    EXPECT_TRUE(near_vec(p1, {1, std::sqrt(3.0), 0}, 1e-9));
    // Only the second crossing lies on the arc: it becomes the first point and
    // the second out-point is left alone.
    EXPECT_TRUE(same_bits(p2, {7, 7, 7}));
    // The plane x = 3 misses: the out-points stay as they were.
    p1 = p2 = {7, 7, 7};
    EXPECT_EQ(line_arc_intersection({{3, 0, 0}, {1, 0, 0}}, quarter, p1, p2), 0);
    EXPECT_TRUE(same_bits(p1, {7, 7, 7}));
    const ArcRecord circle = arc_from_circle({0, 0, 0}, {0, 0, 1}, 2);
    EXPECT_EQ(line_arc_intersection({{1, 0, 0}, {1, 0, 0}}, circle, p1, p2), 2);

    int32_t found = 0;
    EXPECT_TRUE(same_bits(line_hits_arc({{0, 0, 5}, {1, 0, 0}}, quarter, found), {0, 0, 0}));
    EXPECT_EQ(found, 0);
    found = 0;
    const double s = std::sqrt(2.0);
    EXPECT_TRUE(near_vec(line_hits_arc({{s, s, 5}, {0, 0, -1}}, quarter, found), {s, s, 0}));
    EXPECT_EQ(found, 1);
    found = 0;
    line_hits_arc({{-s, -s, 5}, {0, 0, -1}}, quarter, found);  // behind the chord
    EXPECT_EQ(found, 0);
}

TEST_F(PlaneGeometry, SpanAndSegmentPredicates) {
    const Vec3 b{0, 0, 0};
    const Vec3 c{1, 0, 0};
    EXPECT_EQ(point_within_span({1.003, 0, 0}, b, c), 0);
    EXPECT_EQ(point_within_span({0.5, 3, 0}, b, c), 1);
    EXPECT_EQ(point_within_span({1.000001, 0, 0}, b, c), 1);  // within tolerance of an end
    EXPECT_EQ(point_within_span({5, 0, 0}, b, b), 1);         // zero-length span

    EXPECT_EQ(point_on_segment_tol({0.5, 0.001, 0}, b, c, 0.01), 1);
    EXPECT_EQ(point_on_segment_tol({0.5, 0.001, 0}, b, c, 1e-4), 0);
    // The span is judged with the module tolerance whatever tol is passed.
    EXPECT_EQ(point_on_segment_tol({1.01, 0, 0}, b, c, 0.1), 0);
    // A zero-length segment compares with its point alone.
    EXPECT_EQ(point_on_segment_tol({0.05, 0, 0}, b, {0, 0, 0}, 0.1), 1);
    EXPECT_EQ(point_on_segment_tol({0.2, 0, 0}, b, {0, 0, 0}, 0.1), 0);

    EXPECT_EQ(points_equal({1, 1, 1}, {1 + 5e-6, 1, 1}), 1);
    EXPECT_EQ(points_equal({1, 1, 1}, {1 + 2e-5, 1, 1}), 0);
    geometry_tolerances().geometry_tolerance = 1e-4;
    EXPECT_EQ(points_equal({1, 1, 1}, {1 + 2e-5, 1, 1}), 1);
}

TEST_F(PlaneGeometry, OnPlaneCylinderArcPolyline) {
    EXPECT_EQ(point_on_plane({4, 4, 1e-6}, {{0, 0, 0}, {0, 0, 1}}), 1);
    EXPECT_EQ(point_on_plane({4, 4, 1e-4}, {{0, 0, 0}, {0, 0, 1}}), 0);
    const CylinderRecord k = make_cylinder_record(2.0, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(point_on_cylinder({0, 2, 9}, k), 1);
    EXPECT_EQ(point_on_cylinder({0, 2.001, 9}, k), 0);

    const ArcRecord quarter = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2, 0, 90);
    const double s = std::sqrt(2.0);
    EXPECT_EQ(point_on_arc({s, s, 0}, quarter), 1);
    EXPECT_EQ(point_on_arc({-s, s, 0}, quarter), 0);
    EXPECT_EQ(point_on_arc({2, 0, 0}, quarter), 1);
    EXPECT_EQ(point_on_arc_tol({1.9, 0.1, 0}, quarter, 0.2), 1);  // near the start
    ArcRecord dot = arc_default();
    dot.centre = {1, 1, 0};
    EXPECT_EQ(point_on_arc({1, 1, 0}, dot), 1);

    CurveRecord curve;
    curve_clear(&curve);
    EXPECT_EQ(point_on_polyline({0, 0, 0}, curve), 0);
    curve_append_point({0, 0, 0}, &curve);
    EXPECT_EQ(point_on_polyline({0, 0, 0}, curve), 0);  // one point is no polygon
    curve_append_point({2, 0, 0}, &curve);
    curve_append_point({2, 2, 0}, &curve);
    EXPECT_EQ(point_on_polyline({2, 1, 0}, curve), 1);
    EXPECT_EQ(point_on_polyline({1, 1, 0}, curve), 0);
    curve_free(&curve);
}

// The test of a point on an arc answers as the test in full (the ends, then
// the point of the arc at the point's fraction) for arcs of every shape:
// circles and ellipses, negative radii, tilted out of the XY plane, axes not
// at right angles and an axis of no length, at points on the arc, across
// it at about the tolerance, at its centre and far off.
TEST_F(PlaneGeometry, PointOnArcAnswersAsTheTestInFull) {
    const auto in_full = [](Vec3 p, const ArcRecord& arc, double tol) {
        if (arc.radius1 == 0.0) return point_distance(arc.centre, p) <= tol ? 1 : 0;
        if (point_distance(arc.start, p) <= tol || point_distance(arc.end, p) <= tol) return 1;
        const double f = arc_point_fraction(arc, p);
        if (f < 0.0 || f > 1.0) return 0;
        return point_distance(arc_point_at_fraction(arc, f), p) <= tol ? 1 : 0;
    };
    struct Shape {
        const char* name;
        ArcRecord arc;
    };
    ArcRecord skewed = arc_from_angles({1, 2, 0}, {1, 0, 0}, {0, 1, 0}, 3, 3, 20, 200);
    skewed.ref90 = vec_add(skewed.centre, {0.6, 0.8, 0});  // axes at 53 degrees
    ArcRecord no_axis = arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2, 0, 270);
    no_axis.ref0 = no_axis.centre;
    const Shape shapes[] = {
        {"circle", arc_from_angles({5, -3, 0}, {1, 0, 0}, {0, 1, 0}, 2.5, 2.5, 0, 360)},
        {"quarter", arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 2, 0, 90)},
        {"ellipse", arc_from_angles({10, 10, 0}, {0.8, 0.6, 0}, {-0.6, 0.8, 0}, 4, 1.5, 30, 300)},
        {"negative radius", arc_from_angles({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -2, 2, 10, 170)},
        {"tilted", arc_from_angles({1, 1, 1}, {1, 0, 0}, {0, 0.6, 0.8}, 5, 5, 0, 180)},
        {"large", arc_from_angles({1e5, -2e5, 0}, {1, 0, 0}, {0, 1, 0}, 3e4, 3e4, 45, 135)},
        {"axes askew", skewed},
        {"axis of no length", no_axis},
    };
    std::uint64_t seed = 99;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    int on = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const ArcRecord& arc = shape.arc;
        for (const double tol : {1e-5, 0.01, 0.5}) {
            std::vector<Vec3> points{arc.centre, arc.start, arc.mid, arc.end, vec_add(arc.centre, {1e6, 0, 0})};
            for (int k = 0; k < 60; ++k) {
                const Vec3 on_arc = arc_point_at_fraction(arc, 1.4 * next() - 0.2);
                const Vec3 out = vec_normalize(vec_sub(on_arc, arc.centre));
                for (const double f : {0.0, 0.5, 0.999, 1.001, -0.999, -1.001, 3.0}) {
                    points.push_back(vec_add(on_arc, vec_scale(out, f * tol)));
                    points.push_back(vec_add(on_arc, {f * tol * 0.6, -f * tol * 0.8, f * tol * next()}));
                }
            }
            for (const Vec3& p : points) {
                const int expected = in_full(p, arc, tol);
                on += expected;
                EXPECT_EQ(point_on_arc_tol(p, arc, tol), expected) << p.x << "," << p.y << "," << p.z << " tol " << tol;
            }
        }
    }
    EXPECT_GT(on, 500) << "many of the points lie on their arc";
}

}  // namespace
}  // namespace kv
