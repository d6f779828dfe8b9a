// Planes tangent to cylinders: those touching their arcs, any tangent plane,
// and those tangent without touching. Each the number of relations made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_tangent_planes_touching(std::int32_t mode);
std::int32_t constrain_tangent_planes_to_cylinders(std::int32_t mode);
std::int32_t constrain_tangent_planes_not_touching();

}  // namespace kv
