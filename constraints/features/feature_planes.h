// The planes the feature recognisers make or find: a normal snapped to the
// first plane parallel to it, so that parallel planes share one exact
// normal, and the plane object through a point with a normal.
#pragma once

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// The normal of the first plane parallel to the direction; the direction
// itself when there is none.
Vec3 snapped(Vec3 direction);

// The plane object for the point and normal (found or made).
ObjectRef plane_through(Vec3 point, Vec3 normal);

}  // namespace kv
