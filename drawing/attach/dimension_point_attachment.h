// The measured points of the dimensions kept on the planes they measure, so
// that a dimension's points follow their surfaces when the part is
// re-evaluated.
#pragma once

#include <cstdint>

namespace kv {

// Every dimension record's two points attached to its two planes (a
// cylinder or a missing surface or point skips that half; radius and
// diameter dimensions are left alone). 0 when it ran to the end, or the
// break gate's answer (site 5615) when the user broke.
std::int32_t attach_dimension_points_to_planes();

}  // namespace kv
