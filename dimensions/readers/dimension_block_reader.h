// The anonymous block that draws a dimension: its lines, arcs, arrowheads
// and text boxes, stored on the dimension's record in world coordinates,
// with the variables that a block drawn the release-12 way shows.
#pragma once

#include <cstdint>

namespace kv {

// 1 when the record's block (by its name) was found and walked, else 0.
int read_dimension_block(std::int32_t index);

}  // namespace kv
