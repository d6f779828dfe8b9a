// Incidence of a point and a surface: the one operation that makes a surface
// a defining member of a POINT (the point then meets its surfaces, construction
// -2008, the UCS XY plane first), its companions that take a member out again,
// test a point on the drawn curve and find the plane of a point parallel to a
// given one.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// 1 when the surface became a member of the point, 0 when refused (nothing
// changed). check 0 makes the relation without a geometric test; otherwise
// the point's saved position must lie on the surface (a plane's offset range
// widened by UP_LENGTH_TOL, a cylinder within UP_LENGTH_TOL). The site names
// the caller; 105, 106 and 407 refuse a fourth plane.
int attach_point_to_surface(std::int32_t site, std::int32_t check, ObjectRef point, ObjectRef surface);

// Whether a surface agrees with the first surface attached to the point
// after the UCS XY plane: two planes must both hold the current position.
int check_point_surface_pair(std::int32_t site, ObjectRef point, ObjectRef surface);

// Takes the member out of the object's list (later members move up); 0 when
// it is no member.
int remove_member_ref(std::int32_t site, ObjectRef object, ObjectRef member);

// 1 when the position lies on the curve's saved geometry (a LINE's
// segment, an ARC, the polygon of a SPLINE's fit points) within the
// geometry tolerance.
int point_on_saved_curve(ObjectRef curve, Vec3 p);

// 1 when the point's saved position lies on the curve's saved geometry (a
// LINE's segment, an ARC, the polygon of a SPLINE's fit points).
int point_was_on_curve(ObjectRef curve, ObjectRef point);

// Among the members of a POINT (or the two points of a LINE), the first
// PLANE exactly parallel to the plane value; null when none.
ObjectRef find_member_plane_equal(ObjectRef object, PlaneValue plane);

}  // namespace kv
