// Pairs of parallel planes on either side of an arc or a dimension's two
// surfaces, related without a tangency. The number of relations made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_non_tangent();

}  // namespace kv
