// Point, line and plane geometry. The axis-aligned shortcuts of the plane
// distance and the 1e-9 snap are kept exactly: incidence tests everywhere in
// the model depend on which distances come out as exact zeros.
#include "foundation/geometry/plane_geometry.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/curve_record.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"

namespace kv {

namespace {
// Measures and intersects points, lines, planes, cylinders and arcs, building the larger answers
// from the smaller ones. signed_plane_distance carries the projections, the mirroring and the span
// test, while line_plane_intersection serves the line cases for cylinders and arcs. Functions that
// take no tolerance read the module's shared one at the moment of the call, so a changed setting
// alters the next answer. Predicates answer 1 or 0; the intersections report by a count or a found
// flag whether their points mean anything.
double tolerance() { return geometry_tolerances().geometry_tolerance; }
}  // namespace

// Positive on the side n points to. n must have unit length, since nothing here divides by it. The
// axis-aligned cases do not snap: a point 1e-10 above z = 0 keeps that distance, while a slanted n
// would give 0.
double signed_plane_distance(Vec3 p, Vec3 q, Vec3 n) {
    if (n.x == 1.0) return p.x - q.x;
    if (n.x == -1.0) return q.x - p.x;
    if (n.y == 1.0) return p.y - q.y;
    if (n.y == -1.0) return q.y - p.y;
    if (n.z == 1.0) return p.z - q.z;
    if (n.z == -1.0) return q.z - p.z;
    return vec_dot_snapped(vec_sub(p, q), n);
}

double point_distance(Vec3 a, Vec3 b) { return vec_length(vec_from_to(a, b)); }

// The cross product of a unit direction with p - a is as long as the distance. A direction of no
// length gives 0 for any finite p, so point_on_segment_tol tests for that first.
double point_line_distance(Vec3 p, Vec3 a, Vec3 d) { return vec_length(vec_cross(vec_normalize(d), vec_sub(p, a))); }

// Positive inside, negative outside: at radius 5 a point 3 from the axis gives 2, one 7 away gives
// -2.
double cylinder_surface_distance(Vec3 p, const CylinderRecord& cylinder) {
    return cylinder.radius1 - point_line_distance(p, cylinder.axis.point, cylinder.axis.direction);
}

// t counts multiples of v, whereas offset_point takes a length: with v = (0,0,2) and t = 3 this
// moves 6 and offset_point moves 3.
Vec3 point_along(Vec3 p, Vec3 v, double t) {
    if (t == 0.0) return p;
    return vec_add(p, vec_scale(v, t));
}

Vec3 offset_point(Vec3 p, Vec3 d, double t) {
    if (t == 0.0) return p;
    return vec_add(p, vec_scale(vec_normalize(d), t));
}

Vec3 project_point_to_plane(Vec3 p, Vec3 q, Vec3 n) {
    const double s = signed_plane_distance(p, q, n);
    // A distance of exactly zero hands p back bit for bit, so a point already on the plane does
    // not drift.
    if (s == 0.0) return p;
    return point_along(p, n, -s);
}

// Lands on the projection of q onto the plane through p, unlike project_point_to_plane, which
// projects p onto the plane through q. With p the origin, q = (1,2,3) and n along z the result is
// (1,2,0).
Vec3 plane_foot_of_point(Vec3 p, Vec3 q, Vec3 n) { return vec_add(p, vec_perpendicular_part(p, q, n)); }

Vec3 project_along_normal(Vec3 a, Vec3 b, Vec3 c) {
    int32_t found = 0;
    const Vec3 foot = line_plane_intersection(make_axis(a, c), LineValue{b, c}, found);
    // The foot of b on the plane through a with normal c; a itself stands in when c has no length
    // and no plane exists.
    return found ? foot : a;
}

Vec3 mirror_point_in_plane(Vec3 p, Vec3 q, Vec3 n) { return point_along(p, n, -2.0 * signed_plane_distance(p, q, n)); }

Vec3 three_plane_intersection(const PlaneValue& a, const PlaneValue& b, const PlaneValue& c, int32_t* found) {
    const Vec3 na = a.direction;
    const Vec3 nb = b.direction;
    const Vec3 nc = c.direction;
    const Vec3 x = vec_cross(nb, nc);
    const double det = vec_dot_snapped(na, x);
    if (det == 0.0) {
        if (found) *found = 0;
        return x;
    }
    // Each plane becomes normal . x = d, and Cramer's rule solves the three equations. The planes
    // x = 1, y = 2, z = 3 give det = 1 and the point (1,2,3). The normals need not be of unit
    // length, as their scale cancels, though the snap on det does see it.
    const double da = vec_dot(a.point, na);
    const double db = vec_dot(b.point, nb);
    const double dc = vec_dot(c.point, nc);
    const Vec3 y = vec_cross(nc, na);
    const Vec3 z = vec_cross(na, nb);
    const double r = 1.0 / det;
    if (found) *found = 1;
    return {((db * y.x + dc * z.x) + da * x.x) * r, ((db * y.y + dc * z.y) + da * x.y) * r,
            ((db * y.z + dc * z.z) + da * x.z) * r};
}

Vec3 line_plane_intersection(const PlaneValue& plane, const LineValue& line, int32_t& found) {
    const Vec3 b = vec_normalize(plane.direction);
    const Vec3 u = vec_normalize(line.direction);
    const double den = vec_dot_snapped(u, b);
    // Taken when the line runs parallel to the plane, even inside it, or when either direction has
    // no length. The returned origin is then only a filler.
    if (den == 0.0) {
        found = 0;
        return {};
    }
    found = 1;
    // The numerator snaps as well, so a line point within 1e-9 of the plane gives t = 0 and comes
    // back as the answer.
    const double t = vec_dot_snapped(vec_sub(plane.point, line.point), b) / den;
    return vec_add(line.point, vec_scale(u, t));
}

int32_t circle_circle_case(const PlaneValue& plane, const CylinderRecord& c1, const CylinderRecord& c2, double tol) {
    const ArcRecord a1 = cylinder_section_in_plane(c1, plane);
    const ArcRecord a2 = cylinder_section_in_plane(c2, plane);
    const double r1 = a1.radius1;
    const double r2 = a2.radius1;
    const double sum = r1 + r2;
    const double diff = std::fabs(r1 - r2);
    const double d = point_distance(a1.centre, a2.centre);
    // Must come before the touching tests: two equal circles about one centre have d = 0 and diff
    // = 0 and would otherwise count as touching.
    if (d <= tol) return 0;
    // With radii 5 and 3, d = 8 or d = 2 touches, 9 lies apart, 1 lies inside and 5 crosses.
    // Touching is judged before the strict comparisons so that a d just past the sum still counts
    // as 1.
    if (std::fabs(d - sum) <= tol) return 1;
    if (std::fabs(d - diff) <= tol) return 1;
    if (d > sum) return 0;
    if (d < diff) return 0;
    return 2;
}

int32_t circle_circle_intersection(const PlaneValue& plane, const CylinderRecord& c1, const CylinderRecord& c2,
                                   Vec3& p1, Vec3& p2) {
    const int32_t n = circle_circle_case(plane, c1, c2, tolerance());
    // Cleared first, so that the caller reads the origin, not old values, when the circles do not
    // meet.
    p1 = {};
    p2 = {};
    if (n <= 0) return n;
    const ArcRecord a1 = cylinder_section_in_plane(c1, plane);
    const ArcRecord a2 = cylinder_section_in_plane(c2, plane);
    const Vec3 centre1 = a1.centre;
    const Vec3 centre2 = a2.centre;
    const double r1 = a1.radius1;
    const double r2 = a2.radius1;
    if (n == 1) {
        // The touching point lies on the line of centres at the larger radius
        // from the larger circle's centre, for outer and inner touching alike.
        const bool first_larger = r1 >= r2;
        const Vec3 c = first_larger ? centre1 : centre2;
        const Vec3 other = first_larger ? centre2 : centre1;
        const double r = first_larger ? r1 : r2;
        p1 = p2 = offset_point(c, vec_sub(other, c), r);
        return 1;
    }
    const double d = point_distance(centre1, centre2);
    // Distance from centre1 along the line of centres to the common chord, and h is half that
    // chord: r1 = r2 = 5 and d = 6 give a = 3 and h = 4.
    const double a = (d * d - r2 * r2 + r1 * r1) / (2.0 * d);
    const double h = std::sqrt(r1 * r1 - a * a);
    const Vec3 m = offset_point(centre1, vec_sub(centre2, centre1), a);
    // Across the line of centres and within the plane. Exchanging the two cylinders reverses u and
    // so exchanges p1 and p2.
    const Vec3 u = vec_normalize(vec_cross(vec_sub(centre2, centre1), plane.direction));
    p1 = point_along(m, u, h);
    p2 = point_along(m, u, -h);
    return 2;
}

// Returns the number of points. p1 is written only when that is not 0 and p2 only when it is 2, so
// the caller must go by the count.
int32_t line_cylinder_intersection(const LineValue& line, const CylinderRecord& cylinder, Vec3& p1, Vec3& p2) {
    const double tau = tolerance();
    const double r = cylinder.radius1;
    const Vec3 a = cylinder.axis.point;
    const Vec3 e = cylinder.axis.direction;
    const double line_length = vec_length(line.direction);

    if (r == 0.0) {  // the cylinder counts as its axis point
        if (line_length > 0.0) {
            if (point_line_distance(a, line.point, line.direction) > tau) return 0;
            p1 = a;
            return 1;
        }
        if (point_distance(line.point, a) > tau) return 0;
        p1 = line.point;
        return 1;
    }
    if (line_length == 0.0) {  // the line is a point
        const bool hit = r > 0.0 ? point_line_distance(line.point, a, e) <= tau : point_distance(line.point, a) <= tau;
        if (!hit) return 0;
        p1 = line.point;
        return 1;
    }

    Vec3 on_axis;
    Vec3 on_line;
    double dist = 0.0;
    int32_t found = 0;
    nearest_points_of_lines(cylinder.axis, line, on_axis, on_line, dist, found);
    if (!found) return 0;
    if (std::fabs(dist - tau) > r) return 0;
    // Within tolerance of touching, the two points would nearly coincide; the line's own nearest
    // point is given as the single answer.
    if (std::fabs(r - dist) <= tau) {
        p1 = on_line;
        return 1;
    }
    // Half the chord, measured along the line from its nearest point: r = 5 and dist = 3 give 4.
    const double h = dist <= 0.0 ? r : std::sqrt(r * r - dist * dist);
    const Vec3 u = vec_normalize(line.direction);
    int32_t hit = 0;
    // The shortest link between two lines is perpendicular to both, so a plane across the line at
    // h from on_axis cuts the line at h from on_line.
    p1 = line_plane_intersection(make_axis(vec_add(on_axis, vec_scale(u, h)), u), line, hit);
    p2 = line_plane_intersection(make_axis(vec_sub(on_axis, vec_scale(u, h)), u), line, hit);
    // Settle both points onto the surface at the height of the nearest axis
    // point, so that they lie at the radius exactly.
    p1 = offset_point(on_axis, perpendicular_from_line(a, e, p1), r);
    p2 = offset_point(on_axis, perpendicular_from_line(a, e, p2), r);
    return 2;
}

int32_t line_arc_intersection(const PlaneValue& plane, const ArcRecord& arc, Vec3& p1, Vec3& p2) {
    const Axis x = arc_axis(arc);
    // The plane meets the arc's own plane in this line, which reduces the problem to a line and
    // the full circle of radius1; point_on_arc then drops the points outside the arc.
    const LineValue line = plane_intersection_line(plane, x);
    const CylinderRecord k = make_cylinder_record(arc.radius1, arc.centre, vec_add(arc.centre, x.direction));
    Vec3 q1;
    Vec3 q2;
    const int32_t n = line_cylinder_intersection(line, k, q1, q2);
    int32_t count = 0;
    if (n > 0 && point_on_arc(q1, arc)) {
        p1 = p2 = q1;
        count = 1;
    }
    // If only q2 lies on the arc it goes to p1 and p2 stays as the caller left it. If only q1
    // does, p2 repeats p1.
    if (n == 2 && point_on_arc(q2, arc)) {
        ++count;
        (count == 1 ? p1 : p2) = q2;
    }
    return count;
}

Vec3 line_hits_arc(const LineValue& line, const ArcRecord& arc, int32_t& found) {
    int32_t meets = 0;
    const Vec3 h = line_plane_intersection(arc_axis(arc), line, meets);
    if (!meets) return h;
    if (arc.radius1 == arc.radius2) {
        const double g = point_distance(arc.centre, h);
        const bool on_circle = std::fabs(g - arc.radius1) <= tolerance();
        // Equal start and end mean a full circle, where the radius alone decides. An open arc also
        // needs h on or ahead of the plane given by its symmetry axis.
        if (points_equal(arc.start, arc.end)) {
            if (on_circle) found = 1;
        } else {
            const Axis symmetry = arc_symmetry_axis(arc);
            if (signed_plane_distance(h, symmetry.point, symmetry.direction) >= 0.0 && on_circle) found = 1;
        }
        return h;
    }
    const double f = arc_point_fraction(arc, h);
    // A fraction within 0 to 1 is not enough: the arc's point at that fraction must also coincide
    // with h.
    if (f >= 0.0 && f <= 1.0 && points_equal(arc_point_at_fraction(arc, f), h)) found = 1;
    return h;
}

// Compares each coordinate by itself, so points differing by tol in all three are equal although
// about 1.73 tol apart.
int32_t points_equal_tol(Vec3 a, Vec3 b, double tol) {
    return (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) ? 1 : 0;
}

int32_t points_equal(Vec3 a, Vec3 b) { return points_equal_tol(a, b, tolerance()); }

// Looks only at the position of a along b to c, not at its sideways distance, which
// point_on_segment_tol checks beforehand. For b = 0 and c = 10 on a line, a = 5 gives -5 and 5 and
// passes; a = 12 gives -12 and -2 and fails.
int32_t point_within_span(Vec3 a, Vec3 b, Vec3 c) {
    const Axis plane = make_axis(a, vec_sub(c, b));
    const double db = signed_plane_distance(b, plane.point, plane.direction);
    const double dc = signed_plane_distance(c, plane.point, plane.direction);
    const double tau = tolerance();
    return (std::fabs(db) <= tau || std::fabs(dc) <= tau || db * dc <= tau) ? 1 : 0;
}

int32_t point_on_segment_tol(Vec3 p, Vec3 a, Vec3 d, double tol) {
    if (vec_length(d) == 0.0) return point_distance(p, a) <= tol ? 1 : 0;
    if (point_line_distance(p, a, d) > tol) return 0;
    // tol governs the sideways distance only; the ends are judged by the module's tolerance.
    return point_within_span(p, a, vec_add(a, d));
}

int32_t point_on_segment(Vec3 p, Vec3 a, Vec3 d) { return point_on_segment_tol(p, a, d, tolerance()); }

int32_t point_on_polyline(Vec3 p, const CurveRecord& curve) {
    if (!curve.fit_points) return 0;
    // last_index is the index of the last point, not the number of points, so i + 1 stays within
    // the array.
    for (int32_t i = 0; i < curve.last_index; ++i) {
        const Vec3 a = curve.fit_points[i];
        if (point_on_segment(p, a, vec_sub(curve.fit_points[i + 1], a))) return 1;
    }
    return 0;
}

namespace {

// Whether p lies farther than tol from every point of the arc's ellipse,
// judged by its distance from the centre alone. A point of the ellipse is
// the centre + r1 cos t a + r2 sin t b (a and b the record's axes as
// arc_point_at_angle normalises them), whose distance from the centre lies
// between m sqrt(1 - c) and M sqrt(1 + c), m and M the smaller and the
// larger of |r1| |a| and |r2| |b| and c the cosine between a and b. False
// whenever that cannot be told (axes of no length, values not finite): the
// caller then tests the point in full.
bool far_from_ellipse(Vec3 p, const ArcRecord& arc, double tol) {
    const Vec3 a = vec_normalize(vec_sub(arc.ref0, arc.centre));
    const Vec3 b = vec_normalize(vec_sub(arc.ref90, arc.centre));
    const double la = vec_length(a), lb = vec_length(b);
    // Written as a negated comparison so that NaN lengths also leave the decision to the full
    // test.
    if (!(la > 0.0) || !(lb > 0.0) || !std::isfinite(la) || !std::isfinite(lb)) return false;
    const double ra = std::fabs(arc.radius1) * la, rb = std::fabs(arc.radius2) * lb;
    if (!std::isfinite(ra) || !std::isfinite(rb)) return false;
    const double c = std::min(1.0, std::fabs(vec_dot(a, b)) / (la * lb));
    const double outer = std::max(ra, rb) * std::sqrt(1.0 + c);
    const double inner = std::min(ra, rb) * std::sqrt(1.0 - c);
    const double d = point_distance(arc.centre, p);
    if (!std::isfinite(d) || !(tol >= 0.0)) return false;
    // Room for the rounding of the point's computation.
    const double slack = 1e-9 * (1.0 + d + outer);
    // With perpendicular axes and radii 5 and 3, a point 6 or 2 from the centre is ruled out,
    // while one at 4 needs the full test.
    return d > outer + tol + slack || d < inner - tol - slack;
}

}  // namespace

int32_t point_on_arc_tol(Vec3 p, const ArcRecord& arc, double tol) {
    if (arc.radius1 == 0.0) return point_distance(arc.centre, p) <= tol ? 1 : 0;
    // The ends come first, since rounding may put the fraction of a point at an end just outside 0
    // to 1.
    if (point_distance(arc.start, p) <= tol || point_distance(arc.end, p) <= tol) return 1;
    if (far_from_ellipse(p, arc, tol)) return 0;
    const double f = arc_point_fraction(arc, p);
    if (f < 0.0 || f > 1.0) return 0;
    return point_distance(arc_point_at_fraction(arc, f), p) <= tol ? 1 : 0;
}

int32_t point_on_arc(Vec3 p, const ArcRecord& arc) { return point_on_arc_tol(p, arc, tolerance()); }

int32_t point_on_plane(Vec3 p, const PlaneValue& plane) {
    return std::fabs(signed_plane_distance(p, plane.point, plane.direction)) <= tolerance() ? 1 : 0;
}

// The cylinder counts as endless: the position along the axis is not tested.
int32_t point_on_cylinder(Vec3 p, const CylinderRecord& cylinder) {
    const double d = point_line_distance(p, cylinder.axis.point, cylinder.axis.direction);
    return std::fabs(d - cylinder.radius1) <= tolerance() ? 1 : 0;
}

}  // namespace kv
