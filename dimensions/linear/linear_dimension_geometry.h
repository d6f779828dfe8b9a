// Linear and aligned dimensions in the model: the measuring direction and
// length a dimension is read with, and the extension-line planes tied by a
// value item that the load stage places.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"
#include "model/refs/object_ref.h"

namespace kv {

// Works out the measuring direction and length of a read dimension (types
// 0, 1, 128, 129); a dimension of no length is marked deleted.
void measure_linear_dimension(std::int32_t index);
// The unit measuring direction of a linear dimension record.
Vec3 linear_dimension_direction(std::int32_t index);
// The extension-line plane through the group 13 point (which 1) or the group
// 14 point (any other), with the measuring direction as its normal.
PlaneValue extension_line_plane(std::int32_t index, int which);
// The load stage step: 0, or the break flag when the user pressed Esc.
std::int32_t load_linear_dimensions();
void load_linear_dimension(std::int32_t index);
// Finds or makes the two planes; the LINEAR_SIZE item it made when they
// already lie on one chain, else null.
ObjectRef place_extension_planes(std::int32_t index);

}  // namespace kv
