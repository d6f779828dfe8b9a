// The segments of a centre mark computed from the current model: the lines
// as drawn, moved with the mark's centre, the centre lines cut to the
// cylinder's current radius, and turned with the plane that turns the mark.
#pragma once

#include <cstdint>

#include "foundation/geometry/axes.h"

namespace kv {

// Writes at most n segments (start point and vector) of the CEN MARK record
// at index into out, one per line of the mark in the order read; their
// number, 0 when the record has no lines or no model object.
std::int32_t get_center_mark_segments(std::int32_t index, std::int32_t n, Axis* out);

}  // namespace kv
