// Constraining dimension geometry: the measured geometry of each dimension
// tied to its value.
#pragma once

namespace kv {

void constrain_dimension_geometry();

}  // namespace kv
