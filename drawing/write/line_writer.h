// The line writer: a LINE object's value put back into the LINE, XLINE or
// RAY entity it was read from, and a new LINE entity made and read into the
// model at once.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// 1 when the entity's list held a point group and was handed back; 0 for a
// line on a locked layer, without an entity, whose list was not obtained, or
// that shrank to nothing in the final write (its entity is then erased).
int write_line(ObjectRef line);

// A LINE from point along direction on the layer "MYLAYER", read under the
// current line-load mode; its record index, 0 when nothing was made.
std::int32_t make_line_entity(Vec3 point, Vec3 direction);

}  // namespace kv
