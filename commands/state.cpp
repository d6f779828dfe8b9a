// The command layer's reset: one line per unit that keeps state.
#include "commands/state.h"

#include "commands/command_layer_state.h"
#include "commands/ending/end_of_command.h"
#include "commands/text/command_aliases.h"

namespace kv {

void reset_commands_state() {
    reset_command_layer_state();
    reset_command_aliases();
    free_command_selection();
}

}  // namespace kv
