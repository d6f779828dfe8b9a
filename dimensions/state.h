// The dimension layer's module-wide state as one list of its units' resets.
#pragma once

namespace kv {

void reset_dimensions_state();

}  // namespace kv
