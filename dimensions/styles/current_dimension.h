// The current dimension record: the entity-table index of the dimension the
// module is handling (0: none). Highlighting sets it; the current-dimension
// accessors read it.
#pragma once

#include <cstdint>

namespace kv {

void set_current_dimension(std::int32_t index);
std::int32_t current_dimension();
// No current dimension, as at module load.
void reset_current_dimension();

}  // namespace kv
