// The command layer's answers put into the service slots of the layers
// below. The pick list, related highlighting, the entity overlay and the
// dimension counterpart of the model's command services are installed here
// as the pick loop and the overlay are built.
#include "commands/services.h"

#include "commands/command_layer_state.h"
#include "commands/text/command_aliases.h"
#include "foundation/host_layer/host_layer_services.h"
#include "foundation/messages/message_services.h"
#include "foundation/settings/setting_services.h"
#include "model/services/command_services.h"

namespace kv {
namespace {

std::string variables_menu() { return variables_menu_text(); }
std::string commands_menu() { return commands_menu_text(); }
int keyword_matches_text(const char* typed, const char* name) { return keyword_matches(typed, name); }
int final_write_back_active() { return command_layer_state().final_write_back_active; }

}  // namespace

void install_commands_services() {
    message_services().apply_aliases = apply_aliases;
    SettingServices& settings = setting_services();
    settings.variables_menu_text = variables_menu;
    settings.commands_menu_text = commands_menu;
    settings.keyword_matches = keyword_matches_text;
    CommandServices& model = command_services();
    model.set_model_loaded = set_model_loaded;
    model.reset_write_back = reset_write_back;
    host_layer_up_services().final_write_back_active = final_write_back_active;
}

}  // namespace kv
