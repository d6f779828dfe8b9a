// The regeneration pass as a walk over the whole registry for every level:
// kept as the reference the regeneration pass is checked against.
#pragma once

namespace kv {

void init_model_objects_by_levels();

}  // namespace kv
