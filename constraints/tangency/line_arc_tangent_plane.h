// A line's side plane tied to an arc it crosses: a new plane parallel to the
// side plane and tangent to the arc's cylinder, and the side plane made an
// offset of it by a new distance item, so that the line keeps its distance
// from the arc's tangent when the radius changes.
#pragma once

#include <cstdint>

#include "model/refs/object_ref.h"

namespace kv {

// 0 when the line has no end members; otherwise nonzero (nothing is made
// when the side plane already has a construction).
std::int32_t add_tangent_plane_line_arc(ObjectRef line, ObjectRef arc);

}  // namespace kv
