// Linear dimensions that hang on origin angles drive them: toggle pairs of
// dimensions and two-point values. The numbers made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_toggle_pairs();
std::int32_t constrain_origin_angle_dimensions();

}  // namespace kv
