// The command layer's reset: one line per unit that keeps state.
#include "commands/state.h"

#include "commands/change/change_history.h"
#include "commands/change/coinciding_curves.h"
#include "commands/change/movie.h"
#include "commands/change/value_change.h"
#include "commands/change/value_limit.h"
#include "commands/change/value_prompt.h"
#include "commands/changes/changed_entities.h"
#include "commands/dialogs/block_name_dialog.h"
#include "commands/dialogs/centre_line_dialog.h"
#include "commands/dialogs/constraint_dialog.h"
#include "commands/dialogs/demo_dialog.h"
#include "commands/dialogs/guide_dialog.h"
#include "commands/dialogs/settings_dialog.h"
#include "commands/dialogs/statistics_dialog.h"
#include "commands/flags/command_layer_state.h"
#include "commands/loading/model_loading.h"
#include "commands/loop/pick_loop.h"
#include "commands/selection/selection.h"
#include "commands/session/command_setup.h"
#include "commands/slides/undo_dialog.h"
#include "commands/text/command_aliases.h"

namespace kv {

// Each unit restores its own state, so a unit that gains module-wide state needs its reset added
// here, or old values survive. The resets reach beyond plain data: reset_command_aliases empties
// both name tables and brings back the built-in menus, so aliases stay unknown until
// load_command_names runs again, and reset_undo_dialog removes an installed pause function. After
// reset_value_change_state the construction line length is 100.0 again and no value item is under
// edit.
void reset_commands_state() {
    reset_command_layer_state();
    reset_command_aliases();
    reset_selection();
    reset_command_setup();
    reset_model_loading();
    reset_value_change_state();
    reset_working_values();
    release_coinciding_curves();
    reset_value_prompt_state();
    reset_change_history();
    reset_changed_entities();
    reset_pick_loop();
    reset_constraint_dialog();
    reset_block_name_dialog();
    reset_settings_dialog();
    reset_guide_dialog();
    reset_centre_line_dialog();
    reset_statistics_dialog();
    reset_demo_dialog();
    reset_undo_dialog();
    reset_movie_state();
}

}  // namespace kv
