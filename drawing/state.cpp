// The drawing layer's reset: one line per unit that keeps state (none yet).
#include "drawing/state.h"

namespace kv {

void reset_drawing_state() {}

}  // namespace kv
