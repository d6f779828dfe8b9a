// A line ending on a line's end that lies on a cylinder keeps that end on
// the cylinder. The number of relations made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_line_end_on_cylinder();

}  // namespace kv
