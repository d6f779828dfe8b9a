// The constraint layer's reset: one line per unit that keeps state (none yet).
#include "constraints/state.h"

namespace kv {

void reset_constraints_state() {}

}  // namespace kv
