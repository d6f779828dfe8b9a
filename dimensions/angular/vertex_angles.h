// The angle items around one vertex.
#pragma once

#include "model/object_ref.h"

namespace kv {

// Relates a new angle item measured between the two surfaces to the other
// angle items around the same vertex.
void relate_angles_at_vertex(ObjectRef item, ObjectRef surface_1, ObjectRef surface_2);

}  // namespace kv
