// Line and plane helpers of the evaluators and the pick loop.
#include "foundation/geometry/line_plane_helpers.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/plane_geometry.h"

namespace kv {

namespace {
// Unit directions whose cosine is this close to +-1 are taken as parallel:
// the crossing formula divides by 1 - c^2, which is meaningless there.
constexpr double kParallelCosine = 1e-12;

// The dot product serves as a length along the line, which holds only for a direction of length 1.
Vec3 foot_on_line(Vec3 p, Vec3 point, Vec3 unit_direction) {
    return vec_add(point, vec_scale(unit_direction, vec_dot(vec_sub(p, point), unit_direction)));
}
}  // namespace

PlaneValue null_plane() { return {}; }

PlaneValue make_plane(Vec3 p, Vec3 n) { return {p, vec_normalize(n)}; }

PlaneValue plane_from_two_points(Vec3 a, Vec3 b) { return make_plane(a, vec_sub(b, a)); }

LineValue segment_from_two_points(Vec3 a, Vec3 b) { return {a, vec_sub(b, a)}; }

LineValue plane_intersection_line(const PlaneValue& a, const PlaneValue& b) {
    const Vec3 d = vec_normalize(vec_cross(a.direction, b.direction));
    // Two planes fix only the line, so a third plane through the origin and square to it picks one
    // point: the line's point nearest the origin. The planes must not be parallel, since their
    // cross product then gives no direction.
    const PlaneValue through_origin{vec_zero(), d};
    return {three_plane_intersection(a, b, through_origin), d};
}

void nearest_points_of_lines(const LineValue& a, const LineValue& b, Vec3& qa, Vec3& qb, double& distance,
                             int32_t& found) {
    found = 0;
    const Vec3 ua = vec_normalize(a.direction);
    const Vec3 ub = vec_normalize(b.direction);
    const double c = vec_dot_snapped(ua, ub);
    // This test has to come before the general case, whose divisor 1 - c * c shrinks to nothing as
    // the lines become parallel. Parallel lines have no single nearest pair, so a.point is taken
    // and paired with the point of b straight across from it.
    if (1.0 - std::fabs(c) <= kParallelCosine) {
        qa = a.point;
        int32_t crossed = 0;
        qb = line_plane_intersection(PlaneValue{a.point, ua}, b, crossed);
    } else if (c == 0.0) {
        // With c = 0 the general formulas shrink to s = -da and t = db, which are these two feet.
        qa = foot_on_line(b.point, a.point, ua);
        qb = foot_on_line(a.point, b.point, ub);
    } else {
        const Vec3 w = vec_sub(a.point, b.point);
        const double da = vec_dot(ua, w);
        const double db = vec_dot(ub, w);
        const double den = 1.0 - c * c;
        // Example: a runs along x from the origin, b passes (3, 4, 2) with direction (0.6, 0.8,
        // 0). Then c = 0.6, da = -3, db = -5 and den = 0.64, so s = 0 and t = -5, giving (0, 0, 0)
        // and (0, 0, 2) at distance 2.
        const double s = (c * db - da) / den;
        const double t = (db - c * da) / den;
        qa = vec_add(a.point, vec_scale(ua, s));
        qb = vec_add(b.point, vec_scale(ub, t));
    }
    found = 1;
    distance = point_distance(qa, qb);
}

Vec3 line_point_at_parameter(const LineValue& line, double t) {
    // The parameter counts in lengths of line.direction, not in drawing units. The ends 0 and 1
    // skip the multiplication, so they return the stored point and the plain sum of point and
    // direction.
    if (t == 0.0) return line.point;
    if (t == 1.0) return vec_add(line.point, line.direction);
    return vec_add(line.point, vec_scale(line.direction, t));
}

double line_parameter_of_point(const LineValue& line, Vec3 p) {
    const double len = vec_length(line.direction);
    // Written as a negation so that a NaN length also ends here; a line without length answers 0
    // for every point.
    if (!(len > 0.0)) return 0.0;
    // Dividing the distance along the line by its length gives a fraction: with direction (4, 0,
    // 0), a point 1 along gives 0.25. Points before the start give negative values, points past
    // the end values above 1.
    return signed_plane_distance(p, line.point, vec_normalize(line.direction)) / len;
}

int32_t lines_coincide(const LineValue& a, const LineValue& b, double tol) {
    if (!directions_parallel(a.direction, b.direction, geometry_tolerances().angle_sine)) return 0;
    const Vec3 ea = vec_add(a.point, a.direction);
    const Vec3 eb = vec_add(b.point, b.direction);
    // The lines are compared as segments that may run in opposite directions. The end of b nearer
    // to a.point decides which ends are paired, and both pairs must then lie within tol.
    if (point_distance(a.point, b.point) < point_distance(a.point, eb))
        return (point_distance(a.point, b.point) <= tol && point_distance(ea, eb) <= tol) ? 1 : 0;
    return (point_distance(ea, b.point) <= tol && point_distance(a.point, eb) <= tol) ? 1 : 0;
}

int32_t axes_at_distance(const LineValue& line, const CylinderRecord& cylinder) {
    const GeometryTolerances& tol = geometry_tolerances();
    if (cylinder.circular != 1) return 0;
    if (!directions_parallel(line.direction, cylinder.axis.direction, tol.angle_sine)) return 0;
    // Since the directions are already known to be parallel, the distance of one point stands for
    // the whole line.
    const double d = point_line_distance(line.point, cylinder.axis.point, cylinder.axis.direction);
    return std::fabs(d - cylinder.radius1) <= tol.lo_length ? 1 : 0;
}

double line_cylinder_gap(const LineValue& line, const CylinderRecord& cylinder) {
    Vec3 qa;
    Vec3 qb;
    double distance = 0.0;
    int32_t found = 0;
    nearest_points_of_lines(line, cylinder.axis, qa, qb, distance, found);
    // Negative when the line passes closer to the axis than radius1. Both are taken as endless, so
    // the cylinder's axis_length plays no part.
    return distance - cylinder.radius1;
}

double segment_distance(const LineValue& pick, const ArcRecord& arc) {
    // Only exactly equal radii count as circular; other arcs are measured to their centre alone.
    if (arc.radius1 == arc.radius2) return line_circle_arc_distance(pick, arc);
    return line_arc_centre_distance(pick, arc);
}

namespace {

double distance_seen_across(const ArcRecord& arc, Vec3 x) {
    const Vec3 s = arc.start;
    const Vec3 e = arc.end;
    // Coinciding ends mean a full circle, which has no sector to test.
    if (s.x == e.x && s.y == e.y && s.z == e.z) return point_distance(x, arc.centre) - arc.radius1;
    const Axis symmetry = arc_symmetry_axis(arc);
    const double cs = signed_plane_distance(arc.centre, symmetry.point, symmetry.direction);
    const Vec3 towards_mid_s = perpendicular_from_line(arc.centre, vec_normalize(vec_sub(s, arc.centre)), arc.mid);
    const Vec3 towards_mid_e = perpendicular_from_line(arc.centre, vec_normalize(vec_sub(e, arc.centre)), arc.mid);
    const double ds = signed_plane_distance(x, arc.centre, towards_mid_s);
    const double de = signed_plane_distance(x, arc.centre, towards_mid_e);
    // Each half-plane is bounded by the radius to one end and holds the arc's middle. An arc over
    // half a turn fills their union, a shorter one only their overlap: a quarter from (1, 0) to
    // (0, 1) needs x >= 0 and y >= 0, while the remaining three quarters need x <= 0 or y <= 0.
    const bool within = cs > 0.0 ? (ds >= 0.0 || de >= 0.0) : (ds >= 0.0 && de >= 0.0);
    if (within) return point_distance(x, arc.centre) - arc.radius1;
    // Outside the sector the nearer end counts, negated; a negative result therefore does not by
    // itself mean a point inside the circle.
    return -std::min(point_distance(x, s), point_distance(x, e));
}

double distance_seen_edge_on(const LineValue& pick, const ArcRecord& arc, Vec3 normal) {
    const Vec3 c = arc.centre;
    const double r = arc.radius1;
    const Vec3 along = vec_normalize(pick.direction);
    int32_t crossed = 0;
    const Vec3 x = line_plane_intersection(PlaneValue{c, along}, pick, crossed);
    Vec3 qn = vec_normalize(vec_cross(pick.direction, normal));
    if (signed_plane_distance(arc.start, c, qn) < 0.0) qn = vec_normalize(vec_cross(normal, pick.direction));
    const double sp = signed_plane_distance(arc.start, c, along);
    const double mp = signed_plane_distance(arc.mid, c, along);
    const double ep = signed_plane_distance(arc.end, c, along);
    // Seen along the pick, the arc covers a stretch of the qn line. If it crosses that line
    // between an end and its middle, the stretch reaches the full radius there. Example with r =
    // 5, the pick along y and middle (0, 5): ends (4, 3) and (-4, 3) give 4 and -4, ends (4, -3)
    // and (-4, -3) give 5 and -5.
    const double t1 = sp * mp < 0.0 ? r : signed_plane_distance(arc.start, c, qn);
    const double t2 = mp * ep < 0.0 ? -r : signed_plane_distance(arc.end, c, qn);
    const Vec3 p1 = vec_add(c, vec_scale(qn, t1));
    const Vec3 p2 = vec_add(c, vec_scale(qn, t2));
    const double d1 = signed_plane_distance(x, p1, vec_scale(qn, -1.0));
    const double d2 = signed_plane_distance(x, p2, qn);
    if (d1 >= 0.0 && d2 >= 0.0) return std::fabs(signed_plane_distance(pick.point, c, normal));
    return std::fabs(d2) <= std::fabs(d1) ? -point_distance(x, p2) : -point_distance(x, p1);
}

}  // namespace

double line_circle_arc_distance(const LineValue& pick, const ArcRecord& arc) {
    const Vec3 normal = arc_axis(arc).direction;
    int32_t found = 0;
    const Vec3 x = line_plane_intersection(PlaneValue{arc.centre, normal}, pick, found);
    // Without a crossing the pick runs parallel to the arc's plane, and the arc is seen as a flat
    // stretch instead.
    if (found) return distance_seen_across(arc, x);
    return distance_seen_edge_on(pick, arc, normal);
}

double line_arc_centre_distance(const LineValue& pick, const ArcRecord& arc) {
    return point_line_distance(arc.centre, pick.point, pick.direction);
}

}  // namespace kv
