// An angle dimension whose leg is tangent to a circle keeps the tangency. The
// number of relations made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_dim_angle_tangent_to_circle();

}  // namespace kv
