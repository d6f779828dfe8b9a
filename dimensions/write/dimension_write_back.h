// The dimension pass of the final write (the number of dimensions written).
#pragma once

#include <cstdint>

namespace kv {

// Writes back every changed dimension record whose value item the current
// change edited, in table order; the number the host took.
int write_back_changed_dimensions();

}  // namespace kv
