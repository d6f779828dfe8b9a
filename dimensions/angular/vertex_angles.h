// The angle items around one vertex.
#pragma once

#include "model/refs/object_ref.h"

namespace kv {

// Relates a new angle item measured between the two surfaces to the other
// angle items around the same vertex: when an angle item already turns one
// of the two surfaces from the other, the new item shows that angle's
// supplement (the other side of the same two lines) or its explement (the
// rest of the full turn), and it is tied to that item as its third member.
// The item must already carry its entity index.
void relate_angles_at_vertex(ObjectRef item, ObjectRef surface_1, ObjectRef surface_2);

// The turn (180 or 360 degrees) from which the angle shown by `shown`
// follows as turn - value of `driving`; 0 when `shown` is not tied to it.
double related_angle_turn(ObjectRef shown, ObjectRef driving);

}  // namespace kv
