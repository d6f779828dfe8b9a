// A plane kept midway between two others: one of the three becomes the base,
// the others offset planes from it, and the centre's offset item follows the
// width item, so a new width keeps the centre plane at its share of it.
#pragma once

#include <cstdint>

#include "model/object_ref.h"

namespace kv {

// The relation for the outer planes a and b and the centre plane c: 1 when
// one was made (and the dimension-constraint count raised), else 0.
std::int32_t constrain_center_plane(ObjectRef a, ObjectRef b, ObjectRef c);

// The plane's offset or angle item in value (null when it has none); when
// the plane's base one step up its chain is q1 the item is also in on_q1,
// else when it is q2 in on_q2 (the others null). The base, or null when the
// plane has no item.
ObjectRef plane_offset_values(ObjectRef p, ObjectRef q1, ObjectRef q2, ObjectRef* value, ObjectRef* on_q1,
                              ObjectRef* on_q2);

// Marks the value item as part of a centre relation; with clear_direction 1
// the direction flag of the dimension it is tied to is cleared first.
void tag_centre_value(ObjectRef value, std::int32_t tag, std::int32_t clear_direction);

}  // namespace kv
