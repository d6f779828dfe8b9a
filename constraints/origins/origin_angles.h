// Origin angles of oblique lines, pass 1 or 2; and the two angle planes
// about a point that the slider-crank step asks for too.
#pragma once

#include <cstdint>

#include "model/objects/plane_chains.h"
#include "model/refs/object_ref.h"

namespace kv {

void constrain_origins(std::int32_t pass);
// The step with the way find_origin_plane reaches parallel planes chosen
// (both give the same result).
void constrain_origins_by(std::int32_t pass, PlaneWalk walk);

// Turns b from the reference r by a new angle item about the point p in the
// axis plane a, and c from b by a second one; the point gives up b and c as
// members. 1 when the two angle planes were made. The site is not read.
std::int32_t define_point_angle_planes(std::int32_t site, ObjectRef p, ObjectRef a, ObjectRef b, ObjectRef c,
                                       ObjectRef r);

// 1 when the plane is an angle plane or some other angle plane is parallel
// to it.
std::int32_t parallel_angle_plane_exists(ObjectRef plane);
// 1 when both are planes whose current normals are parallel within the
// angle tolerance, in either sense.
std::int32_t planes_parallel(ObjectRef a, ObjectRef b);

}  // namespace kv
