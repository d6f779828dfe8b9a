// Axes: a point and a direction. The same shape holds every straight line of
// the model (point and direction) and every plane (point and unit normal).
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

struct Axis {
    Vec3 point;
    Vec3 direction;
};

using LineValue = Axis;   // direction need not have unit length
using PlaneValue = Axis;  // direction is the unit normal

struct ArcRecord;
struct CylinderRecord;

Axis axis_default();
Axis make_axis(Vec3 p, Vec3 d);
Axis axis_offset(const Axis& a, Vec3 w, double t);
Axis axis_shift_along(const Axis& a, double t);
Axis axis_between_axes(const Axis& a, const Axis& b);
Axis rotate_axis_about_axis(const Axis& a, double degrees, const Axis& b);
Axis rotate_axis_about_axis_projected(const Axis& a, double degrees, const Axis& b, const Axis& c);
int32_t planes_coincide(const Axis& a, const Axis& b, double tol);
int32_t plane_parallel_in_range(const Axis& a, const Axis& b, double lo, double hi);
Axis arc_axis(const ArcRecord& arc);
Axis arc_symmetry_axis(const ArcRecord& arc);
int32_t segment_at_plane_distance(const Axis& plane, const CylinderRecord& cylinder);

}  // namespace kv
