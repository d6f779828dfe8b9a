// The foundation's module-wide state as one list of its units' resets.
#pragma once

namespace kv {

// Back to the state the foundation has when the module is loaded. Hooks that
// tests or the host interface install (print sink, clock, break query) stay.
void reset_foundation_state();
// The foundation's own hooks between its units: the break gates poll the
// host interface layer's break latch.
void install_foundation_services();

}  // namespace kv
