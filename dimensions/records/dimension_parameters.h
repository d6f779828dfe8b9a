// Dimension parameters from the geometry of a block drawn the release-12
// way.
#pragma once

#include <cstdint>

namespace kv {

void compute_dimension_parameters(std::int32_t index);

}  // namespace kv
