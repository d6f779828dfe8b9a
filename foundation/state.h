// The foundation's module-wide state as one list of its units' resets.
#pragma once

namespace kv {

// Back to the state the foundation has when the module is loaded. Hooks that
// tests or the host interface install (print sink, clock, break query) stay.
void reset_foundation_state();

// Connects the foundation's units to each other where a lower unit asks a
// later one (settings asking for the colours, layers for the part-origin
// colour, the guide pop-ups).
void install_foundation_services();

}  // namespace kv
