// Axis operations: moving and turning axes, plane comparisons with the angle
// tolerance, and the axes that an arc carries.
#include "foundation/geometry/axes.h"

#include <cmath>

#include "foundation/geometry/arcs.h"
#include "foundation/geometry/cylinders.h"
#include "foundation/geometry/geometry_tolerances.h"
#include "foundation/geometry/line_plane_helpers.h"
#include "foundation/geometry/matrices.h"
#include "foundation/geometry/plane_geometry.h"

namespace kv {

Axis axis_default() { return {}; }

// Normalizing here is what lets the result serve as a plane as well as a line.
Axis make_axis(Vec3 p, Vec3 d) { return {p, vec_normalize(d)}; }

// w gives only the direction of the move and t its distance; the axis keeps its own direction.
Axis axis_offset(const Axis& a, Vec3 w, double t) { return {point_along(a.point, vec_normalize(w), t), a.direction}; }

Axis axis_shift_along(const Axis& a, double t) { return {point_along(a.point, a.direction, t), a.direction}; }

Axis axis_between_axes(const Axis& a, const Axis& b) {
    // Parallel planes have no common line, so the result is the plane through the midpoint of the
    // two points.
    if (directions_parallel(a.direction, b.direction, geometry_tolerances().angle_sine))
        return make_axis(midpoint(a.point, b.point), a.direction);
    const LineValue line = plane_intersection_line(a, b);
    // Otherwise the plane goes through the common line with the halfway normal: (1,0,0) and
    // (0,1,0) average to (0.5,0.5,0), which make_axis brings back to unit length.
    return make_axis(line.point, midpoint(a.direction, b.direction));
}

Axis rotate_axis_about_axis(const Axis& a, double degrees, const Axis& b) {
    const RotationMatrix r = rotation_matrix(b.point, b.direction, degrees * kRadiansPerDegree);
    // Only a's direction is turned; the result stands at b's point and a's own point is dropped.
    return make_axis(b.point, transform_direction(a.direction, r));
}

// The hinge is the line where planes b and c meet, and the result stands on it.
Axis rotate_axis_about_axis_projected(const Axis& a, double degrees, const Axis& b, const Axis& c) {
    const LineValue line = plane_intersection_line(b, c);
    const RotationMatrix r = rotation_matrix(line.point, line.direction, degrees * kRadiansPerDegree);
    return make_axis(line.point, transform_direction(a.direction, r));
}

// tol limits only the distance; how parallel the planes must be comes from the shared angle
// tolerance.
int32_t planes_coincide(const Axis& a, const Axis& b, double tol) {
    if (!directions_parallel(a.direction, b.direction, geometry_tolerances().angle_sine)) return 0;
    return std::fabs(signed_plane_distance(a.point, b.point, b.direction)) <= tol ? 1 : 0;
}

int32_t plane_parallel_in_range(const Axis& a, const Axis& b, double lo, double hi) {
    if (!directions_parallel(a.direction, b.direction, geometry_tolerances().angle_sine)) return 0;
    // The distance is signed along b's normal, so the range also picks a side: 1 to 5 turns down a
    // plane 3 behind b.
    const double s = signed_plane_distance(a.point, b.point, b.direction);
    return (lo <= s && s <= hi) ? 1 : 0;
}

// The normal comes from the reference points, not from start, mid and end; angles run
// counter-clockwise about it.
Axis arc_axis(const ArcRecord& arc) {
    const Vec3 u = vec_normalize(vec_sub(arc.ref0, arc.centre));
    const Vec3 v = vec_normalize(vec_sub(arc.ref90, arc.centre));
    return make_axis(arc.centre, vec_cross(u, v));
}

Axis arc_symmetry_axis(const ArcRecord& arc) {
    const PlaneValue chord = plane_from_two_points(arc.start, arc.end);
    // The chord is held as a point and a direction and used as a line here.
    const Vec3 towards_arc = perpendicular_from_line(chord.point, chord.direction, arc.mid);
    return make_axis(midpoint(arc.start, arc.end), towards_arc);
}

// True when two points of the cylinder's axis, one direction vector apart, both lie at the radius
// from the plane, on whichever side, as when the plane touches the cylinder along its length.
int32_t segment_at_plane_distance(const Axis& plane, const CylinderRecord& cylinder) {
    const double tol = geometry_tolerances().lo_length;
    const Vec3 a = cylinder.axis.point;
    const double r = cylinder.radius1;
    const double d1 = std::fabs(signed_plane_distance(a, plane.point, plane.direction));
    if (std::fabs(d1 - r) > tol) return 0;
    const Vec3 b = vec_add(a, cylinder.axis.direction);
    const double d2 = std::fabs(signed_plane_distance(b, plane.point, plane.direction));
    return std::fabs(d2 - r) <= tol ? 1 : 0;
}

}  // namespace kv
