// Random points, lines, planes, circles and arcs run through the projection
// and intersection functions and compared with an independent computation in
// long double (closed formulas and elimination, not the code under test).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/plane_geometry.h"
#include "tests/foundation/geometry/geometry_expect.h"

namespace kv {
namespace {

// Draws random shapes and holds the library's answers against a reference worked out separately in
// long double. A round draws its input from the fixture's generator, converts it with to_l,
// computes the reference and compares the two through agrees or EXPECT_NEAR. Where the input comes
// close to a degenerate case, such as parallel lines or touching circles, the round skips the
// check, because there a tiny rounding error moves the answer far or changes the number of hits.
// The tolerances are shared state, so the fixture resets them around each test.
constexpr int kRounds = 2000;
// An absolute distance, fit for coordinates of up to about 100; the arc tests scale it with the
// radius instead.
constexpr double kAgree = 1e-9;

using Real = long double;

// Where long double is no wider than double, the reference is still independent in method but
// gains no digits.
struct L3 {
    Real x = 0, y = 0, z = 0;
};
L3 to_l(Vec3 v) { return {v.x, v.y, v.z}; }
L3 operator+(L3 a, L3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
L3 operator-(L3 a, L3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
L3 operator*(Real s, L3 a) { return {s * a.x, s * a.y, s * a.z}; }
Real dot(L3 a, L3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
L3 cross(L3 a, L3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Real len(L3 a) { return std::sqrt(dot(a, a)); }
// Divides by the length without a check, so callers must rule out zero vectors first, as the tests
// do with their limits on angles and distances.
L3 unit(L3 a) { return (1 / len(a)) * a; }

::testing::AssertionResult agrees(Vec3 actual, L3 expected, double tol = kAgree) {
    const Real d = len(to_l(actual) - expected);
    // A NaN distance makes this comparison false, so an answer that is no number is reported as a
    // failure.
    if (d <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is " << static_cast<double>(d) << " from ("
                                         << static_cast<double>(expected.x) << ", " << static_cast<double>(expected.y)
                                         << ", " << static_cast<double>(expected.z) << ")";
}

// Solves the 3x3 system rows . x = rhs by Gaussian elimination with pivoting.
L3 solve3(L3 r0, L3 r1, L3 r2, Real b0, Real b1, Real b2) {
    Real m[3][4] = {{r0.x, r0.y, r0.z, b0}, {r1.x, r1.y, r1.z, b1}, {r2.x, r2.y, r2.z, b2}};
    // Each column is cleared above and below its pivot, which leaves a diagonal matrix and needs
    // no back substitution.
    for (int c = 0; c < 3; ++c) {
        // Taking the largest remaining entry as pivot keeps the factors small and avoids dividing
        // by a zero that a row swap can remove. A singular system still divides by zero, so
        // callers pass only planes whose normals are well spread.
        int pivot = c;
        for (int r = c + 1; r < 3; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        for (int k = 0; k < 4; ++k) std::swap(m[c][k], m[pivot][k]);
        for (int r = 0; r < 3; ++r) {
            if (r == c) continue;
            const Real f = m[r][c] / m[c][c];
            // Starting at column c is enough, because the pivot row already holds zeros to the
            // left of it.
            for (int k = c; k < 4; ++k) m[r][k] -= f * m[c][k];
        }
    }
    return {m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2]};
}

class GeometryProperties : public ::testing::Test {
protected:
    void SetUp() override { reset_geometry_tolerances(); }
    void TearDown() override { reset_geometry_tolerances(); }

    double coord() { return std::uniform_real_distribution<double>(-100.0, 100.0)(rng_); }
    double in(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    Vec3 point() { return {coord(), coord(), coord()}; }
    Vec3 direction() {
        Vec3 d;
        // Redrawing short vectors keeps the length at 0.1 or more, so normalizing never divides by
        // something close to zero.
        do {
            d = {in(-1, 1), in(-1, 1), in(-1, 1)};
        } while (vec_length(d) < 0.1);
        return d;
    }
    Vec3 unit_direction() { return vec_normalize(direction()); }

    // The seed is fixed and each test gets a fixture of its own, so a failing round comes back on
    // every run whatever tests ran before. The draws form one sequence: adding or moving a draw
    // changes all later input of that test.
    std::mt19937_64 rng_{20261214};
};

TEST_F(GeometryProperties, PlaneDistanceProjectionAndMirror) {
    for (int i = 0; i < kRounds; ++i) {
        const Vec3 p = point();
        const Vec3 q = point();
        const Vec3 n = unit_direction();
        // The signed distance of p from the plane. Taking it off once along n gives the
        // projection, taking it off twice the mirror image: a point at 3 goes to 0 and to -3.
        const Real s = dot(to_l(p) - to_l(q), to_l(n));
        EXPECT_NEAR(signed_plane_distance(p, q, n), static_cast<double>(s), kAgree);
        EXPECT_TRUE(agrees(project_point_to_plane(p, q, n), to_l(p) - s * to_l(n)));
        EXPECT_TRUE(agrees(mirror_point_in_plane(p, q, n), to_l(p) - (2 * s) * to_l(n)));
        const L3 u = to_l(n);
        const L3 off = to_l(p) - to_l(q);
        // The line direction is deliberately not of unit length, since the distance must not
        // depend on it.
        EXPECT_NEAR(point_line_distance(p, q, vec_scale(n, in(0.5, 3))),
                    static_cast<double>(len(off - dot(off, u) * u)), kAgree);
    }
}

TEST_F(GeometryProperties, ThreePlanesAndLinePlane) {
    for (int i = 0; i < kRounds; ++i) {
        const PlaneValue a{point(), unit_direction()};
        const PlaneValue b{point(), unit_direction()};
        const PlaneValue c{point(), unit_direction()};
        const L3 na = to_l(a.direction);
        const L3 nb = to_l(b.direction);
        const L3 nc = to_l(c.direction);
        // This triple product is the determinant of the system solved below. Near 0 the planes
        // almost share a direction and the common point is poorly determined.
        if (std::fabs(dot(na, cross(nb, nc))) > 0.2) {
            int32_t found = 0;
            const Vec3 x = three_plane_intersection(a, b, c, &found);
            EXPECT_EQ(found, 1);
            EXPECT_TRUE(
                agrees(x, solve3(na, nb, nc, dot(na, to_l(a.point)), dot(nb, to_l(b.point)), dot(nc, to_l(c.point)))));
        }
        if (len(cross(na, nb)) > 0.2) {
            const LineValue l = plane_intersection_line(a, b);
            const L3 d = unit(cross(na, nb));
            // The third plane goes through the origin across the line, so the expected point is
            // the one point of the line nearest the origin, not just any point on it.
            EXPECT_TRUE(agrees(l.point, solve3(na, nb, d, dot(na, to_l(a.point)), dot(nb, to_l(b.point)), 0)));
            // The sense matters too: the direction is the first normal crossed with the second, so
            // swapping the planes would reverse it.
            EXPECT_TRUE(agrees(l.direction, d));
        }
        // A line with a direction of any length.
        const LineValue line{point(), vec_scale(unit_direction(), in(0.01, 50))};
        const L3 u = unit(to_l(line.direction));
        const Real den = dot(u, na);
        if (std::fabs(den) > 0.2) {
            int32_t found = 0;
            const Vec3 x = line_plane_intersection(a, line, found);
            EXPECT_EQ(found, 1);
            // With u of unit length, t is a true distance along the line, whatever the length of
            // the direction passed in.
            const Real t = dot(to_l(a.point) - to_l(line.point), na) / den;
            EXPECT_TRUE(agrees(x, to_l(line.point) + t * u));
        }
    }
}

TEST_F(GeometryProperties, NearestPointsOfLinesWithChordDirections) {
    for (int i = 0; i < kRounds; ++i) {
        // Directions as callers pass them: chords between two points.
        const LineValue a{point(), vec_scale(unit_direction(), in(0.001, 200))};
        const LineValue b{point(), vec_scale(unit_direction(), in(0.001, 200))};
        const L3 da = to_l(a.direction);
        const L3 db = to_l(b.direction);
        // Leaves out lines within about 8 degrees of parallel, where the determinant below gets
        // small against aa * bb and the nearest points slide far for a tiny change of input.
        if (std::fabs(dot(unit(da), unit(db))) > 0.99) continue;
        // Minimise |A + s da - B - t db|^2: the 2x2 normal equations.
        const L3 w = to_l(a.point) - to_l(b.point);
        const Real aa = dot(da, da), ab = dot(da, db), bb = dot(db, db);
        const Real det = aa * bb - ab * ab;
        // At the minimum the joining vector w + s da - t db is perpendicular to both directions; s
        // and t solve those two equations.
        const Real s = (ab * dot(db, w) - bb * dot(da, w)) / det;
        const Real t = (aa * dot(db, w) - ab * dot(da, w)) / det;
        const L3 qa_ref = to_l(a.point) + s * da;
        const L3 qb_ref = to_l(b.point) + t * db;
        Vec3 qa;
        Vec3 qb;
        double distance = 0;
        int32_t found = 0;
        nearest_points_of_lines(a, b, qa, qb, distance, found);
        EXPECT_EQ(found, 1);
        EXPECT_TRUE(agrees(qa, qa_ref));
        EXPECT_TRUE(agrees(qb, qb_ref));
        EXPECT_NEAR(distance, static_cast<double>(len(qa_ref - qb_ref)), kAgree);
    }
}

TEST_F(GeometryProperties, LineAcrossCylinder) {
    for (int i = 0; i < kRounds; ++i) {
        const Vec3 axis_dir = unit_direction();
        const Vec3 centre = point();
        const double r = in(0.5, 40);
        // The axis is one unit long, yet the lines below cross at heights of up to 20 either way
        // and must still hit, so the surface is expected to go on without end.
        const CylinderRecord k = make_cylinder_record(r, centre, vec_add(centre, axis_dir));
        // A line in a plane across the axis, as drawn lines are.
        const Vec3 across = vec_normalize(vec_cross(axis_dir, direction()));
        // Perpendicular to both the axis and the line, so the offset along it is exactly the
        // line's distance from the axis. Offsets of up to 1.2 radii give misses as well as hits.
        const Vec3 side = vec_normalize(vec_cross(axis_dir, across));
        const double offset = in(-1.2, 1.2) * r;
        const double height = in(-20, 20);
        const LineValue line{vec_add(vec_add(centre, vec_scale(axis_dir, height)), vec_scale(side, offset)),
                             vec_scale(across, in(0.01, 30))};
        const Real gap = std::fabs(static_cast<Real>(offset));
        if (std::fabs(gap - r) < 1e-3) continue;  // near touching
        Vec3 p1;
        Vec3 p2;
        const int32_t n = line_cylinder_intersection(line, k, p1, p2);
        if (gap > r) {
            EXPECT_EQ(n, 0);
            continue;
        }
        ASSERT_EQ(n, 2);
        // Half the chord cut from the circle: radius 5 and gap 3 give 4, so the hits lie 4 to
        // either side of the foot point.
        const Real h = std::sqrt(static_cast<Real>(r) * r - gap * gap);
        const L3 foot =
            to_l(centre) + static_cast<Real>(height) * to_l(axis_dir) + static_cast<Real>(offset) * to_l(side);
        EXPECT_TRUE(agrees(p1, foot + h * to_l(across)));  // first along the line's direction
        EXPECT_TRUE(agrees(p2, foot - h * to_l(across)));
    }
}

TEST_F(GeometryProperties, CircleCircleInAnyPlane) {
    for (int i = 0; i < kRounds; ++i) {
        const Vec3 n = unit_direction();
        const Vec3 origin = point();
        const PlaneValue plane{origin, n};
        const Vec3 x = arbitrary_x_axis(n);
        const Vec3 y = vec_cross(n, x);
        const auto in_plane = [&](double u, double v) {
            return vec_add(origin, vec_add(vec_scale(x, u), vec_scale(y, v)));
        };
        const Vec3 c1 = in_plane(in(-50, 50), in(-50, 50));
        const Vec3 c2 = in_plane(in(-50, 50), in(-50, 50));
        const double r1 = in(1, 60);
        const double r2 = in(1, 60);
        // Axes stand on the plane; their points lie off it, as any may.
        const CylinderRecord k1 =
            make_cylinder_record(r1, vec_add(c1, vec_scale(n, in(-5, 5))), vec_add(c1, vec_scale(n, 9)));
        // The second axis point, at 9, lies above the whole range of the first, -5 to 5, so both
        // axes run along n and never against it.
        const CylinderRecord k2 =
            make_cylinder_record(r2, vec_add(c2, vec_scale(n, in(-5, 5))), vec_add(c2, vec_scale(n, 9)));
        const Real d = len(to_l(c2) - to_l(c1));
        // Skips circles that nearly touch from outside or inside, where rounding decides the
        // count, and nearly concentric ones, where the division by d below breaks down.
        if (std::fabs(d - (r1 + r2)) < 1e-3 || std::fabs(d - std::fabs(r1 - r2)) < 1e-3 || d < 1e-3) continue;
        Vec3 p1;
        Vec3 p2;
        const int32_t count = circle_circle_intersection(plane, k1, k2, p1, p2);
        // No hits when the circles lie apart or one lies wholly inside the other.
        if (d > r1 + r2 || d < std::fabs(r1 - r2)) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_EQ(count, 2);
        // The distance from the first centre to the common chord, and then half that chord: radii
        // 5 and 5 with centres 6 apart give a = 3 and h = 4.
        const Real a = (d * d - static_cast<Real>(r2) * r2 + static_cast<Real>(r1) * r1) / (2 * d);
        const Real h = std::sqrt(static_cast<Real>(r1) * r1 - a * a);
        const L3 along = unit(to_l(c2) - to_l(c1));
        const L3 m = to_l(c1) + a * along;
        // Fixes which hit comes first. With n = (0,0,1) and the second centre along +x from the
        // first, u is (0,-1,0), so p1 is the hit with the lower y. Swapping the circles swaps the
        // points.
        const L3 u = unit(cross(to_l(c2) - to_l(c1), to_l(n)));
        EXPECT_TRUE(agrees(p1, m + h * u));
        EXPECT_TRUE(agrees(p2, m - h * u));
    }
}

TEST_F(GeometryProperties, ArcsThroughThreePointsAndAlongTheirSweep) {
    for (int i = 0; i < kRounds; ++i) {
        const Vec3 p1 = point();
        const Vec3 p2 = point();
        const Vec3 p3 = point();
        // Circumcentre from the closed formula.
        const L3 a = to_l(p1) - to_l(p3);
        const L3 b = to_l(p2) - to_l(p3);
        const L3 axb = cross(a, b);
        const Real axb2 = dot(axb, axb);
        // The ratio compared here is the squared sine of the angle at p3, so corners with a sine
        // below 0.1, about 6 degrees from straight or folded, are left out.
        if (axb2 < 1e-2 * dot(a, a) * dot(b, b)) continue;  // nearly collinear
        // Works relative to p3. For a = (2,0,0) and b = (0,2,0) the cross product is (0,0,4), the
        // last factor (32,32,0) and the scale 1/32, which puts the centre at (1,1,0) from p3.
        const L3 centre = to_l(p3) + (1 / (2 * axb2)) * cross(dot(a, a) * b - dot(b, b) * a, axb);
        const Real radius = len(to_l(p1) - centre);
        const L3 m = 0.5L * (to_l(p1) + to_l(p3));
        if (len(centre - m) < 0.02L * radius) continue;  // the half-circle rule applies
        if (radius > 1e4) continue;
        const ArcRecord arc = arc_through_three_points(p1, p2, p3);
        // The allowed error grows with the radius, since a large circle through close points loses
        // digits in proportion; below radius 1 it stays at 1e-9.
        EXPECT_TRUE(agrees(arc.centre, centre, 1e-9 * std::max<double>(1, radius)));
        EXPECT_NEAR(arc.radius1, static_cast<double>(radius), 1e-9 * std::max<double>(1, radius));
        // The middle point lies within the sweep and the arc passes through it.
        const double f = arc_point_fraction(arc, p2);
        EXPECT_GT(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
}

TEST_F(GeometryProperties, PointsAtAnglesReadBackTheirFraction) {
    for (int i = 0; i < kRounds; ++i) {
        const Vec3 n = unit_direction();
        const Vec3 x = arbitrary_x_axis(n);
        const Vec3 y = vec_cross(n, x);
        const double r1 = in(0.1, 80);
        const bool elliptic = i % 3 == 0;
        const double r2 = elliptic ? in(0.1, 80) : r1;
        const double a1 = in(0, 359);
        // The end may pass 360 and is wrapped only for the arc, while phi below stays unwrapped. A
        // start of 300 with a sweep of 100 passes 40 as the end, and phi = 380 must read back as
        // 0.8.
        const double a2 = a1 + in(5, 350);
        const ArcRecord arc = arc_from_angles(point(), x, y, r1, r2, a1, std::fmod(a2, 360.0));
        const double phi = in(a1, a2);
        // acos loses digits within a hair of 0 and 180 degrees; stay clear of them.
        const double wrapped = std::fmod(phi, 180.0);
        if (wrapped < 0.5 || wrapped > 179.5) continue;
        const Real t = static_cast<Real>(phi) * 3.14159265358979323846264338327950288L / 180;
        // On an ellipse phi is the parameter of the cosine and sine, not the angle of the ray from
        // the centre: with radii 2 and 1, phi = 45 gives about (1.41, 0.71), a ray at roughly 27
        // degrees.
        const L3 expected = to_l(arc.centre) + (static_cast<Real>(r1) * std::cos(t)) * to_l(x) +
                            (static_cast<Real>(r2) * std::sin(t)) * to_l(y);
        const Vec3 p = arc_point_at_angle(arc, phi);
        EXPECT_TRUE(agrees(p, expected, 1e-9 * std::max(1.0, std::max(r1, r2))));
        // The fraction is measured in that same angle and not in length along the curve, which
        // differs from it on an ellipse.
        EXPECT_NEAR(arc_point_fraction(arc, p), (phi - a1) / (a2 - a1), kAgree)
            << "r1 " << r1 << " r2 " << r2 << " at " << phi << " in " << a1 << ".." << a2;
    }
}

}  // namespace
}  // namespace kv
