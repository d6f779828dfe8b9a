// The legs of an angular dimension: from its vertex towards its first and
// second arrowhead.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

// The unit direction from the vertex to arrowhead point 1 (leg 1) or 2
// (leg 2); the zero vector for another leg, a dimension without a vertex or
// without that arrowhead.
Vec3 angular_leg_direction(std::int32_t index, int leg);

}  // namespace kv
