// Drill points: the centres of drilled holes. The number of constraints made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t find_drill_points();

}  // namespace kv
