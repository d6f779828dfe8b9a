// Pairs of cylinders tied by their centres and radii. The number of
// relations made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_cylinder_pairs();

}  // namespace kv
