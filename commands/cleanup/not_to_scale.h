// Clean-up of values that are not to scale: the load step that marks the
// curves whose model no longer matches the drawing not to dimension.
#pragma once

namespace kv {

void clean_set_dimensions_not_to_dim();

}  // namespace kv
