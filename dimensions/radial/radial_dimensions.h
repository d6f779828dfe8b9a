// Radius and diameter dimensions: the size a dimension is read with, the
// cylinder it is fitted to, and its points as the model changes.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"

namespace kv {

// Measure a read dimension from its groups 10 and 15 and its leader length;
// one of no size is marked deleted.
void read_radius_dimension(std::int32_t index, Vec3 group_10, Vec3 group_15, double leader_length);
void read_diameter_dimension(std::int32_t index, Vec3 group_10, Vec3 group_15, double leader_length);
// Fit a dimension to its cylinder (the load stage, per record).
void load_radius_dimension(std::int32_t index);
void load_diameter_dimension(std::int32_t index);

}  // namespace kv
