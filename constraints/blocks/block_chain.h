// Planes carried by the anchor of a block: what makes the planes a block
// touches move with it.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// The plane becomes carried by the anchor point unless it is a member of
// the anchor already. A plane farther than UP_LENGTH_TOL from the anchor is
// carried whatever it was; one through the anchor only while undefined. The
// code and the chain only label the call. Always 0.
std::int32_t carry_plane_by_point(std::int32_t code, ObjectRef plane, ObjectRef anchor, ObjectRef chain);

// Each undefined PLANE among the three surfaces of the point that is not a
// member of the anchor is carried by the anchor; the number of such planes.
std::int32_t carry_point_planes(ObjectRef point, ObjectRef anchor, ObjectRef chain);

}  // namespace kv
