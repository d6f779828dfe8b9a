// The origins of linear and ordinate dimensions tied to the model's points,
// planes and centre marks.
#pragma once

#include <cstdint>

namespace kv {

void constrain_linear_dimension_points(std::int32_t index);
void constrain_ordinate_points(std::int32_t index);

}  // namespace kv
