// Subsystem order: foundation, model, drawing, dimensions, constraints,
// commands. A later layer installs over an earlier one's defaults, so the
// order also decides which provider wins where two could answer.
#include "commands/module_setup.h"

#include "commands/ending/end_of_command.h"
#include "commands/module/command_table.h"
#include "commands/module/dispatcher.h"
#include "foundation/settings/setting_services.h"

#include "commands/services.h"
#include "commands/state.h"
#include "constraints/services.h"
#include "constraints/state.h"
#include "dimensions/services.h"
#include "dimensions/state.h"
#include "drawing/services.h"
#include "drawing/state.h"
#include "foundation/state.h"
#include "model/services/services.h"
#include "model/setup/install.h"
#include "model/setup/state.h"

namespace kv {

void initialise_module_services() {
    install_foundation_services();
    install_model_services();
    install_drawing_services();
    install_dimensions_services();
    install_constraints_services();
    install_commands_services();
    // The commands menu runs the command table's rows.
    setting_services().run_command = run_settings_choice;
    // A model command ends with the revert to its mark and the final
    // write-back.
    model_command_frame().end_model_command = [] { end_model_command(); };
}

void uninstall_module_services() {
    uninstall_commands_services();
    uninstall_constraints_services();
    uninstall_dimensions_services();
    uninstall_drawing_services();
    uninstall_model_services();
    uninstall_foundation_services();
}

void reset_module_state() {
    reset_foundation_state();
    reset_model_state();
    reset_drawing_state();
    reset_dimensions_state();
    reset_constraints_state();
    reset_commands_state();
}

}  // namespace kv
