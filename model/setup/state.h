// The model's module-wide state as one list of its units' resets.
#pragma once

namespace kv {

// Back to the state the model has when the module is loaded: the tables a
// model command fills (as reset_all clears them) and the units' own state.
void reset_model_state();

}  // namespace kv
