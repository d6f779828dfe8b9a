// A plane kept tangent to a cylinder: the plane becomes an offset plane of a
// plane through the cylinder's centre, parallel to itself, its offset item
// following the cylinder's radius item, so that a new radius moves it. With
// the builder, the tests and helpers the constraint steps use around it.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// 1 when the plane's saved value lies at the cylinder's radius from its
// axis within UP_LENGTH_TOL; for code 999 also within 0.0001 of the radius.
int plane_tangent_to_cylinder(std::int32_t code, ObjectRef cylinder, ObjectRef plane);

// Mode 3: 1 when the plane is tangent to the arc's circle (within
// UP_LENGTH_TOL or 1 percent). Any other mode: 1 when the plane touches the
// arc itself (the touching point lies on the arc). Saved values.
int plane_touches_arc(std::int32_t mode, ObjectRef arc, ObjectRef plane);

// Makes the plane tangent to the cylinder of the object (an ARC or a
// CYLINDER): 1 for a first tangency, 2 for a second cylinder tied through
// the plane of the two centres, 0 when nothing was made. The code names the
// caller and is not read. A result above 0 counts one relation.
int constrain_plane_tangent(std::int32_t code, ObjectRef plane, ObjectRef object);

// The plane through the point parallel to the plane, with the point on it:
// in mode 1 an existing plane is taken when there is one.
ObjectRef plane_through_point_parallel(std::int32_t caller, std::int32_t mode, ObjectRef plane, ObjectRef point);

// The first PLANE among the point's members whose normal is exactly
// parallel (or opposite) to the plane's; 1 and the plane in found, else 0.
int find_parallel_member_plane(ObjectRef point, ObjectRef plane, ObjectRef* found);

// The angle item that turns `turned` from the plane of centres about the
// axis through the centre normal to the axis plane; null (and a plane at
// right angles made instead) when that angle is a right angle.
ObjectRef angle_plane_to_centre_line(ObjectRef centre_line, ObjectRef turned, ObjectRef axis_plane, ObjectRef centre);

// The radius item of the cylinder that faces the plane: the minor one of an
// elliptic cylinder when the plane lies nearer to it.
ObjectRef facing_radius_value(std::int32_t caller, ObjectRef cylinder, ObjectRef plane);

// Appends the surface to the counted list (once) unless it is the UCS XY
// plane of the load.
void append_plane_unless_ucs(ObjectRef surface, ObjectRef** list, std::int32_t* count);

}  // namespace kv
