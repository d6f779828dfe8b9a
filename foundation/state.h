// The foundation's module-wide state as one list of its units' resets.
#pragma once

namespace kv {

// Back to the state the foundation has when the module is loaded. Hooks that
// tests or the host interface install (print sink, clock, break query) stay.
void reset_foundation_state();

// Connects the foundation's units to each other where a lower unit asks a
// later one: the break gates poll the host interface layer's break latch,
// the settings reset the colours and read the guide file, the layers and the
// editing bracket ask for the part-origin colour, the implied selection and
// the overlay's viewports.
void install_foundation_services();

// Every slot struct the foundation declares for later layers to answer (the
// units', settings', messages', graphics' and host interface layer's) back
// to its defaults, as before any layer installed its answers.
void uninstall_foundation_services();

}  // namespace kv
