// The dimension steps of the load: directions, equal sizes (the number of
// equal-size links added), planes, the not-to-dimension marks, and the
// finish after the changed-geometry pass.
#pragma once

#include <cstdint>

namespace kv {

void reset_dimension_directions();
// Planes offset from a parallel offset plane get a value of their own.
void tie_planes_to_local_origins();
std::int32_t clone_all_dimensions();
void reset_planes();
void set_dimensions_not_to_dim();
void finish_dimension_load();

}  // namespace kv
