// Arc and circle geometry. Builders start from the default record so that the
// fields they leave alone are zero; only arc_move_ends allocates (a temporary
// curve that it frees before returning).
#include "foundation/geometry/arcs.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"

namespace kv {

namespace {

// A centre this close to the chord's midpoint (relative to the radius) is
// taken as a half circle, so that nearly diametral picks give a clean centre.
constexpr double kSemicircleRatio = 0.01;

// Exact comparison with no tolerance: points a hair apart count as different and go on to the full
// construction.
bool exactly_equal(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

ArcRecord degenerate_arc(Vec3 p) {
    ArcRecord r = arc_default();
    r.centre = r.ref0 = r.ref90 = r.start = r.mid = r.end = p;
    return r;
}

// v is used at the length it has, so t is a distance only when v is a unit vector.
Vec3 along(Vec3 p, Vec3 v, double t) { return vec_add(p, vec_scale(v, t)); }

// x and y are unit vectors here.
ArcRecord closed_circle(Vec3 centre, Vec3 x, Vec3 y, double radius) {
    // A negative radius gives the same circle as its positive value; only arc_from_angles reads a
    // meaning into the sign.
    const double r = std::fabs(radius);
    ArcRecord a = arc_default();
    a.kind = 0;
    a.radius1 = a.radius2 = r;
    a.centre = centre;
    // A closed record starts and ends at angle 0 and has its middle at 180 degrees: centre
    // (0,0,0), x (1,0,0) and radius 2 give start and end (2,0,0) and mid (-2,0,0).
    a.ref0 = a.start = a.end = along(centre, x, r);
    a.ref90 = along(centre, y, r);
    a.mid = along(centre, x, -r);
    return a;
}

}  // namespace

ArcRecord arc_default() { return {}; }

// The centre is the point shared by three planes: the perpendicular bisectors of p1-p2 and p2-p3,
// and the plane of the points. For (1,0,0), (0,1,0), (-1,0,0) that is the origin, with radius 1.
ArcRecord arc_through_three_points(Vec3 p1, Vec3 p2, Vec3 p3) {
    // Equal first and last points do not make a full circle here. One point between them leaves
    // the circle undetermined, so the record degenerates.
    if (exactly_equal(p1, p3) || exactly_equal(p1, p2) || exactly_equal(p2, p3)) return degenerate_arc(p1);
    ArcRecord r = arc_default();
    r.start = p1;
    r.mid = p2;
    r.end = p3;
    const Vec3 u = vec_normalize(vec_sub(p2, p1));
    const Vec3 v = vec_normalize(vec_sub(p3, p2));
    // This order of the product makes the travel p1, p2, p3 counter-clockwise about n, which
    // arc_angles relies on when it measures the sweep from start to end.
    Vec3 n = vec_cross(u, v);
    int32_t found = 0;
    Vec3 centre = three_plane_intersection(PlaneValue{midpoint(p1, p2), u}, PlaneValue{midpoint(p2, p3), v},
                                           PlaneValue{p1, vec_normalize(n)}, &found);
    // Collinear points: the three planes share no single point and the answer
    // above would be a direction, not a centre.
    if (!found) return degenerate_arc(p1);
    double radius = point_distance(centre, p2);
    const Vec3 m = midpoint(p1, p3);
    // With radius 100 and a centre 0.5 from the chord's midpoint, 0.5 is below 1, so the midpoint
    // becomes the centre and half the chord the radius. The ends stay where they were given; only
    // the middle point has to move onto the new circle.
    if (point_distance(centre, m) < kSemicircleRatio * radius) {
        centre = m;
        radius = point_distance(p1, m);
        r.mid = along(m, vec_normalize(vec_sub(p2, m)), radius);
        // The middle point has moved, so the normal is taken again from it, in the same sense of
        // travel as before.
        n = vec_cross(vec_normalize(vec_sub(r.mid, m)), vec_normalize(vec_sub(p3, r.mid)));
    }
    r.centre = centre;
    r.radius1 = r.radius2 = radius;
    r.kind = 1;
    // Angle 0 follows from the normal and not from p1, so the start may lie at any angle;
    // arc_angles recovers it.
    const Vec3 x = arbitrary_x_axis(n);
    r.ref0 = along(centre, x, radius);
    r.ref90 = along(centre, vec_normalize(vec_cross(n, x)), radius);
    return r;
}

ArcRecord arc_from_circle(Vec3 centre, Vec3 normal, double radius) {
    const Vec3 n = vec_normalize(normal);
    const Vec3 x = vec_normalize(arbitrary_x_axis(n));
    const Vec3 y = vec_normalize(vec_cross(n, x));
    return closed_circle(centre, x, y, radius);
}

// The fourth argument is not read: the sense of the circle comes from x and y, which must already
// be perpendicular to each other.
ArcRecord arc_from_circle_axes(Vec3 centre, Vec3 x, Vec3 y, Vec3, double radius) {
    return closed_circle(centre, vec_normalize(x), vec_normalize(y), radius);
}

// x and y must be unit vectors, since they are scaled by the radii as they stand. For an ellipse
// the angles are parametric ones, as in arc_point_at_angle.
ArcRecord arc_from_angles(Vec3 centre, Vec3 x, Vec3 y, double radius1, double radius2, double angle1, double angle2) {
    ArcRecord a = arc_default();
    a.centre = centre;
    a.radius1 = std::fabs(radius1);
    a.radius2 = std::fabs(radius2);
    a.ref0 = along(centre, x, a.radius1);
    a.ref90 = along(centre, y, a.radius2);
    // Only a difference of exactly 360 closes the curve, and the start then goes to angle 0
    // whatever angle1 is: 90 to 450 starts at ref0, not at ref90.
    if (std::fabs(angle1 - angle2) == 360.0) {
        a.kind = 0;
        a.start = a.end = a.ref0;
        a.mid = along(centre, x, -a.radius1);
        return a;
    }
    // The wrapped end serves the middle point alone: 270 to 90 becomes 270 to 450, so the middle
    // falls at 360, while halving 270 and 90 would give 180, on the wrong side.
    const double sweep_end = angle2 < angle1 ? angle2 + 360.0 : angle2;
    Vec3 s = arc_point_at_angle(a, angle1);
    Vec3 m = arc_point_at_angle(a, (angle1 + sweep_end) / 2.0);
    Vec3 e = arc_point_at_angle(a, angle2);
    // A negative radius mirrors the arc across the other axis; mirroring
    // reverses the sense of travel, hence the exchange of the ends.
    const auto mirror = [&](Vec3 normal) {
        const Vec3 un = vec_normalize(normal);
        // The mirrored start is held back until the old end has been mirrored into s. With radius1
        // -1 and angles 0 to 90, the ends (1,0) and (0,1) become start (0,1) and end (-1,0), still
        // counter-clockwise.
        const Vec3 ms = mirror_point_in_plane(s, centre, un);
        m = mirror_point_in_plane(m, centre, un);
        s = mirror_point_in_plane(e, centre, un);
        e = ms;
    };
    // Two negative radii mirror twice, which amounts to a half turn with the ends back in their
    // first order.
    if (radius1 < 0.0) mirror(x);
    if (radius2 < 0.0) mirror(y);
    a.kind = 1;
    a.start = s;
    a.mid = m;
    a.end = e;
    return a;
}

// A plane square to the axis cuts a circle, a tilted one an ellipse. Its short half axis is the
// cylinder's radius, along the direction u that lies in the plane and is perpendicular to the
// axis.
ArcRecord cylinder_section_in_plane(const CylinderRecord& cylinder, const PlaneValue& plane) {
    const Vec3 axis = cylinder.axis.direction;
    int32_t found = 0;
    const Vec3 c = line_plane_intersection(plane, LineValue{cylinder.axis.point, axis}, found);
    const double r = cylinder.radius1;
    const Vec3 n = plane.direction;
    // This case has to leave first, because parallel directions have a zero cross product and
    // would give no u.
    if (vectors_parallel_exact(n, axis)) return arc_from_circle(c, axis, r);
    const double theta = vector_angle(n, axis);
    const Vec3 u = vec_normalize(vec_cross(n, axis));
    const Vec3 w = vec_normalize(vec_cross(n, u));
    ArcRecord a = arc_default();
    a.kind = 0;
    // The tilt stretches the section along w: a normal 60 degrees off the axis and radius 5 give 5
    // / 0.5 = 10.
    a.radius1 = r / std::cos(theta * kRadiansPerDegree);
    a.radius2 = r;
    a.centre = c;
    a.ref0 = a.start = a.end = along(c, w, a.radius1);
    a.ref90 = along(c, u, r);
    a.mid = along(c, w, -a.radius1);
    return a;
}

int32_t arcs_equal(const ArcRecord& a, const ArcRecord& b, double tol) {
    if (std::fabs(a.radius1 - b.radius1) > tol || std::fabs(a.radius2 - b.radius2) > tol) return 0;
    if (!points_equal_tol(a.centre, b.centre, tol)) return 0;
    if (arc_is_full_circle(a)) return 1;
    // Start is held against start and end against end, so an arc and its reverse differ unless
    // their ends lie within tol.
    return (points_equal_tol(a.start, b.start, tol) && points_equal_tol(a.end, b.end, tol)) ? 1 : 0;
}

// An open record whose ends meet within lo_length also counts as full, so callers must ask here
// instead of reading kind.
int32_t arc_is_full_circle(const ArcRecord& arc) {
    if (arc.kind == 0) return 1;
    return points_equal_tol(arc.start, arc.end, geometry_tolerances().lo_length);
}

// Both angles are 0 for radius 0, which callers read as no sweep, and 0 and 360 for a full circle.
// Otherwise angle2 is raised past 360 where needed, so that angle2 - angle1 is the sweep and not
// negative.
void arc_angles(const ArcRecord& arc, double& angle1, double& angle2) {
    angle1 = angle2 = 0.0;
    if (arc.radius1 == 0.0) return;
    if (arc_is_full_circle(arc)) {
        angle2 = 360.0;
        return;
    }
    const Vec3 x = vec_normalize(vec_sub(arc.ref0, arc.centre));
    const Vec3 y = vec_normalize(vec_sub(arc.ref90, arc.centre));
    const Vec3 n = vec_normalize(vec_cross(x, y));
    const auto direction_of = [&](Vec3 p) {
        if (arc.radius1 == arc.radius2) return vec_normalize(vec_sub(p, arc.centre));
        // Stretch the ellipse point onto the circle of radius1 so that its angle
        // is the parametric one.
        const double h = signed_plane_distance(p, arc.centre, y);
        // With radii 4 and 2 the point (2.828, 1.414) has height 1.414, stretched to 2.828, which
        // gives 45 degrees; its plain direction would give about 26.6.
        const Vec3 stretched = along(project_point_to_plane(p, arc.centre, y), y, h * (arc.radius1 / arc.radius2));
        return vec_normalize(vec_sub(stretched, arc.centre));
    };
    angle1 = signed_vector_angle(x, direction_of(arc.start), n);
    angle2 = signed_vector_angle(x, direction_of(arc.end), n);
    if (angle1 < 0.0) angle1 += 360.0;
    if (angle2 < 0.0) angle2 += 360.0;
    // A start at 300 and an end at 60 become 300 and 420, a sweep of 120 through angle 0.
    if (angle1 > angle2) angle2 += 360.0;
}

Vec3 arc_point_at_angle(const ArcRecord& arc, double degrees) {
    // In a degenerate record ref0 and ref90 coincide with the centre, so there is no direction to
    // go in.
    if (arc.radius1 == 0.0) return arc.centre;
    const double t = degrees * kRadiansPerDegree;
    const Vec3 p = offset_point(arc.centre, vec_sub(arc.ref0, arc.centre), arc.radius1 * std::cos(t));
    return offset_point(p, vec_sub(arc.ref90, arc.centre), arc.radius2 * std::sin(t));
}

// Gives the share of the sweep at which p lies, 0 at the start and 1 at the end, or -1 outside the
// sweep or without one. That p lies on the curve is assumed, not tested: the angle comes mostly
// from dx alone.
double arc_point_fraction(const ArcRecord& arc, Vec3 p) {
    double a1 = 0.0;
    double a2 = 0.0;
    arc_angles(arc, a1, a2);
    if (a1 == a2) return -1.0;
    // Unit normals make dx and dy true coordinates in the record's frame, so
    // that dx / radius1 is the cosine of the angle whatever the radius.
    const double dx = signed_plane_distance(p, arc.centre, vec_normalize(vec_sub(arc.ref0, arc.centre)));
    const double dy = signed_plane_distance(p, arc.centre, vec_normalize(vec_sub(arc.ref90, arc.centre)));
    double phi = 0.0;
    // Points on the axes are settled first because the quadrant tests below are strict: dx 0 with
    // dy above 0 would end in the last branch as 270 instead of 90.
    if (dx == 0.0) {
        phi = dy >= 0.0 ? 90.0 : 270.0;
    } else if (dy == 0.0) {
        phi = dx > 0.0 ? 0.0 : 180.0;
    } else {
        const double ax = std::fabs(dx);
        // Rounding can put a point near ref0 just beyond radius1, where acos has no value; the arc
        // tangent takes over there.
        const double base =
            (ax <= arc.radius1 ? std::acos(ax / arc.radius1) : std::atan(std::fabs(dy) / ax)) * kDegreesPerRadian;
        // base is the angle folded into the first quadrant; a base of 30 becomes 30, 150, 210 or
        // 330 by the signs of dx and dy.
        if (dx > 0.0 && dy > 0.0) {
            phi = base;
        } else if (dx < 0.0 && dy > 0.0) {
            phi = 180.0 - base;
        } else if (dx < 0.0) {
            phi = 180.0 + base;
        } else {
            phi = 360.0 - base;
        }
    }
    // For a sweep from 300 to 420, a point at 30 is read as 390 and lies at (390 - 300) / 120 =
    // 0.75.
    if (a2 >= 360.0 && phi < a1) phi += 360.0;
    if (a1 <= phi && phi <= a2) return (phi - a1) / (a2 - a1);
    return -1.0;
}

// The reverse of arc_point_fraction. The fraction is not clamped, so values outside 0 to 1 run on
// past the ends.
Vec3 arc_point_at_fraction(const ArcRecord& arc, double fraction) {
    if (arc.radius1 == 0.0) return arc.centre;
    double a1 = 0.0;
    double a2 = 0.0;
    arc_angles(arc, a1, a2);
    if (a1 == a2) return arc.centre;
    return arc_point_at_angle(arc, a1 + fraction * (a2 - a1));
}

void circle_to_points(const ArcRecord& arc, int32_t n, std::span<Vec3> out) {
    const std::size_t count = std::min<std::size_t>(n > 0 ? n : 0, out.size());
    if (count == 0) return;
    if (arc.radius1 == 0.0) {
        std::fill_n(out.begin(), count, arc.centre);
        return;
    }
    double sweep = 360.0;
    Vec3 first = arc.ref0;
    if (!arc_is_full_circle(arc)) {
        double a1 = 0.0;
        double a2 = 0.0;
        arc_angles(arc, a1, a2);
        sweep = a2 - a1;
        first = arc.start;
    }
    out[0] = first;
    // A single point is the start alone, and n - 1 below would divide by zero.
    if (n < 2) return;
    const Axis axis = arc_axis(arc);
    // The step comes from n, not from count, so a short span gets the first points of the same
    // division. A full circle with n 5 steps by 90 degrees and its fifth point falls on the first
    // again.
    const RotationMatrix r = rotation_matrix(axis.point, axis.direction, sweep / (n - 1) * kRadiansPerDegree);
    // Each point is turned from the one before, so rounding adds up along the row and the last
    // point is not set to arc.end itself.
    for (std::size_t i = 1; i < count; ++i) out[i] = rotate_about_centre(out[i - 1], axis, r);
}

// The points are equal steps of the parametric angle, not of length along the curve. A record with
// radius 0 needs no case of its own: both angles are 0 and every point is the centre.
void ellipse_to_points(const ArcRecord& arc, int32_t n, std::span<Vec3> out) {
    const std::size_t count = std::min<std::size_t>(n > 0 ? n : 0, out.size());
    if (count == 0) return;
    double a1 = 0.0;
    double a2 = 0.0;
    arc_angles(arc, a1, a2);
    const double step = n > 1 ? (a2 - a1) / (n - 1) : 0.0;
    for (std::size_t i = 0; i < count; ++i) out[i] = arc_point_at_angle(arc, a1 + static_cast<double>(i) * step);
}

void arc_to_points(const ArcRecord& arc, int32_t n, std::span<Vec3> out) {
    // Turning a point about the centre keeps its distance, so the rotation in circle_to_points
    // fits equal radii only.
    if (arc.radius1 == arc.radius2) {
        circle_to_points(arc, n, out);
    } else {
        ellipse_to_points(arc, n, out);
    }
}

// The arc passes through a three-point curve, whose middle point curve_refit_ends moves according
// to mode. In mode 1, moving the half circle (1,0), (0,1), (-1,0) to ends (2,0) and (-2,0) carries
// the middle to (0,2).
void arc_move_ends(int32_t mode, Vec3 s, Vec3 e, ArcRecord& arc) {
    // Equal ends give the degenerate record. They must not reach the refit, which in mode 1 cuts
    // the curve to two points, so that index 1 would be an end and no middle.
    if (exactly_equal(s, e)) {
        arc = arc_through_three_points(s, arc.mid, e);
        return;
    }
    CurveRecord curve;
    curve_clear(&curve);
    curve_append_point(arc.start, &curve);
    curve_append_point(arc.mid, &curve);
    curve_append_point(arc.end, &curve);
    Vec3 middle = arc.mid;
    // Without memory for the curve the old middle point is the best guess.
    if (curve.fit_points && curve.last_index == 2) {
        curve_refit_ends(mode, 0, s, e, &curve);
        // Copied out before curve_free releases the array.
        middle = curve.fit_points[1];
    }
    curve_free(&curve);
    arc = arc_through_three_points(s, middle, e);
}

// The point tested is the foot of the centre on the plane, the plane's nearest point to the
// centre. On a circle, that is where a touching plane meets it.
int32_t point_on_arc_in_plane(const ArcRecord& arc, const PlaneValue& plane, double tol) {
    const Vec3 foot = project_point_to_plane(arc.centre, plane.point, plane.direction);
    if (arc.radius1 == arc.radius2) return point_on_arc(foot, arc);
    const Vec3 x = vec_normalize(vec_sub(arc.ref0, arc.centre));
    const Vec3 y = vec_normalize(vec_sub(arc.ref90, arc.centre));
    // An ellipse is touched at the foot only where the plane is square to one of its axes, as the
    // plane x = 4 is for radii 4 and 2 at the origin; other planes give 0.
    if (directions_parallel(x, plane.direction, tol) || directions_parallel(y, plane.direction, tol))
        return point_on_arc(foot, arc);
    return 0;
}

double least_distance_on_arc(const ArcRecord& arc) {
    // Written as a negated comparison so that a radius that is no number also leaves here.
    if (!(arc.radius1 > 0.0) || arc.radius1 != arc.radius2) return 0.0;
    // The points of the sweep lie at the radius from the centre unless the
    // record's axes are skewed; the ends are taken as they stand.
    const Vec3 u = vec_normalize(vec_sub(arc.ref0, arc.centre));
    const Vec3 v = vec_normalize(vec_sub(arc.ref90, arc.centre));
    // For unit axes with dot product s, a point at angle t lies at radius * sqrt(1 + s * sin 2t),
    // which is never less than radius * sqrt(1 - |s|). A skew of 0.19 gives 0.9 of the radius.
    const double skew = std::fabs(vec_dot(u, v));
    double least = arc.radius1 * std::sqrt(std::max(0.0, 1.0 - skew));
    least = std::min({least, point_distance(arc.start, arc.centre), point_distance(arc.end, arc.centre)});
    const double size = std::fabs(arc.centre.x) + std::fabs(arc.centre.y) + std::fabs(arc.centre.z) + arc.radius1;
    // The bound may err only downwards, so the tolerance and an allowance for rounding, growing
    // with the size of the coordinates, come off it.
    least -= geometry_tolerances().geometry_tolerance + 1e-9 * (1.0 + size);
    // 0 rules nothing out, so it is the answer whenever the figure is not finite.
    return std::isfinite(least) ? std::max(least, 0.0) : 0.0;
}

}  // namespace kv
