// Change marking as the readers and completion steps use it: an entity to be
// written back, an object whose point lies slightly off its plane, and the
// question whether an object was marked during the current load. The mark
// itself (mark_object_changed) is kept by the model.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/object_ref.h"

namespace kv {

// 0 before the first mark of the load, whatever the registry flags say;
// otherwise 1 when the object is change-marked.
int object_was_change_marked(ObjectRef object);

// Sets the record's write-back flag when flag > 0 and the index is valid.
void mark_entity_for_write_back(std::int32_t flag, std::int32_t index);

// Marks the object when the site is positive, the plane is a PLANE, the
// object is not marked yet and the point lies off the plane by more than
// LO_LENGTH_TOL and at most UP_LENGTH_TOL: close enough to belong to the
// plane, too far to be left as drawn.
void mark_if_point_off_plane(std::int32_t site, ObjectRef plane, Vec3 point, ObjectRef object);

// The same test for a POINT object at its current position.
void mark_point_plane_change(std::int32_t site, ObjectRef plane, ObjectRef point, ObjectRef object);

}  // namespace kv
