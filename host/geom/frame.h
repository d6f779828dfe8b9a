// The host's one coordinate frame (an origin and three orthonormal axes in
// world coordinates) and the frames the drawing format defines: an entity's
// object system from its normal (the arbitrary-axis rule) and the UCS.
#pragma once

#include "host/geom/vec3.h"

namespace host {

struct Frame {
    Vec3 origin;
    Vec3 x_axis{1, 0, 0};
    Vec3 y_axis{0, 1, 0};
    Vec3 z_axis{0, 0, 1};

    // Points carry the origin, vectors (displacements, directions) do not.
    Vec3 to_world(const Vec3& p) const { return origin + vector_to_world(p); }
    Vec3 to_local(const Vec3& p) const { return vector_to_local(p - origin); }
    Vec3 vector_to_world(const Vec3& v) const { return x_axis * v.x + y_axis * v.y + z_axis * v.z; }
    Vec3 vector_to_local(const Vec3& v) const { return {v.dot(x_axis), v.dot(y_axis), v.dot(z_axis)}; }
};

// The world frame.
inline Frame world_frame() { return Frame{}; }

// The object coordinate system of a normal (extrusion direction), origin at
// the world origin. Below 1/64 in both x and y of the unit normal, the X axis
// is world Y x N, otherwise world Z x N. A normal without a direction (zero,
// or not finite) is taken as world +Z, so the answer is the world frame.
Frame ocs_frame(const Vec3& normal);

// A right-handed frame from an origin, an X direction and a direction in the
// XY plane; world axes when they are degenerate.
Frame ucs_frame(const Vec3& origin, const Vec3& x_dir, const Vec3& y_dir);

}  // namespace host
