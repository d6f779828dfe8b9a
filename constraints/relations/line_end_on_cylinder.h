// A line ending on a line's end that lies on a cylinder keeps that end on
// the cylinder. The number of relations made.
#pragma once

#include <cstdint>

namespace kv {

// How a line's plane looks for the corners it passes through: only the
// corners near it by their offset along its normal, or every corner.
enum class CornerSearch { ByOffset, Full };

std::int32_t constrain_line_end_on_cylinder(CornerSearch search = CornerSearch::ByOffset);

}  // namespace kv
