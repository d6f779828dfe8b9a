// An ARC (or CIRCLE) of a dimension's block read into an arc record.
#pragma once

#include <cstdint>

#include "foundation/geometry/arcs.h"
#include "host/include/ads_types.h"

namespace kv {

// The arc of the entity's list in world coordinates: its centre taken from
// the entity's own system, its angles measured in the system of its
// extrusion (0 along the arbitrary X axis, 90 along extrusion x X). A full
// sweep of exactly 360 degrees (or no angles) gives the whole circle; a
// radius of 0 gives a circle of radius 1 about the centre, shown on the
// screen in colour -3; a negative radius the default record. colour is the
// entity's group 62, -1 when it has none.
ArcRecord read_block_arc(const ads_name entity, const resbuf* list, std::int32_t& colour);

}  // namespace kv
