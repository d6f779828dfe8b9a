// The module as a whole: the initialisation that installs every layer's
// services in subsystem order, and the reset of every layer's state.
// The module's entry point calls these; koravix is linked over kv_commands.
#pragma once

namespace kv {

void initialise_module_services();
// Every service slot back to its default, layer by layer in reverse order:
// the module as if no layer had installed its answers.
void uninstall_module_services();
// Back to the state at module load, subsystem by subsystem.
void reset_module_state();

}  // namespace kv
