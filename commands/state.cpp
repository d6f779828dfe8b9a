// The command layer's reset: one line per unit that keeps state.
#include "commands/state.h"

#include "commands/command_layer_state.h"
#include "commands/loading/model_loading.h"
#include "commands/selection/command_setup.h"
#include "commands/selection/selection.h"
#include "commands/text/command_aliases.h"

namespace kv {

void reset_commands_state() {
    reset_command_layer_state();
    reset_command_aliases();
    reset_selection();
    reset_command_setup();
    reset_model_loading();
}

}  // namespace kv
