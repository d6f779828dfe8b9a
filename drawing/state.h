// The drawing layer's module-wide state as one list of its units' resets.
#pragma once

namespace kv {

void reset_drawing_state();

}  // namespace kv
