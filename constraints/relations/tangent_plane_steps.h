// Planes tangent to cylinders: those touching their arcs, any tangent plane,
// and those tangent without touching. Each the number of relations made.
#pragma once

#include <cstdint>

#include "constraints/relations/gated_positions.h"
#include "model/refs/object_ref.h"

namespace kv {

// The touching steps look for the planes that reach an arc through an index
// of the planes by distance, unless told to walk every plane per arc.
std::int32_t constrain_tangent_planes_touching(std::int32_t mode, CandidateWalk walk = CandidateWalk::Indexed);
std::int32_t constrain_tangent_planes_to_cylinders(std::int32_t mode);
std::int32_t constrain_tangent_planes_not_touching(CandidateWalk walk = CandidateWalk::Indexed);

// The first plane and cylinder among the point's defining surfaces that are
// tangent to each other (saved values). 1 when found and the plane's value
// item, if any, is still free; 0 otherwise (plane and cylinder stay set when
// found).
std::int32_t find_tangent_surface_pair(ObjectRef point, ObjectRef* plane, ObjectRef* cylinder);

}  // namespace kv
