// Angular dimensions in the model: leg planes and an angle value item that
// measures or drives them.
#pragma once

#include <cstdint>

namespace kv {

// Builds or completes the dimension.
void build_angular_dimension(std::int32_t index);

}  // namespace kv
