// The insert writer: an insert moved to its anchor point.
#pragma once

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// Moves the INSERT of the CURVES object to its anchor's position and turns
// it by the chain's turning angle. 1 when the entity was read and rewritten.
int move_insert(ObjectRef object);

// The insertion point last written to the drawing (point slot 1 of the
// object's record); the zero point without a usable record.
Vec3 insert_written_position(ObjectRef object);
// 1 after storing the point; 0 without a usable record.
int set_insert_written_position(ObjectRef object, Vec3 point);

}  // namespace kv
