// Bottom planes and extension lines: the offsets of each definition point
// of a linear or ordinate dimension from the planes it is tied to, recorded
// for the write-back.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"

namespace kv {

// The load step: 0, or the break flag.
std::int32_t add_bottom_planes_to_dimensions();
// The bottom planes and offsets of both sides of a linear dimension.
void add_linear_bottom_planes(std::int32_t index);
// The bottom plane and offsets of the feature side of an ordinate dimension.
void add_ordinate_bottom_plane(std::int32_t index);
// The unit direction of a linear dimension's extension lines.
Vec3 extension_line_direction(std::int32_t index);
// The extension line of side 1 (group 13) or 2 (group 14) from the model's
// current geometry.
Axis extension_line(int which, std::int32_t index);
// Finds or makes the bottom plane of side 1 or 2 and records the offsets of
// that side from it.
void make_bottom_plane(std::int32_t index, int which);

}  // namespace kv
