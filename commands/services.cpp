// The command layer's answers put into the service slots of the layers
// below. The pick list, related highlighting, the entity overlay and the
// dimension counterpart of the model's command services are installed here
// as the pick loop and the overlay are built.
#include "commands/services.h"

#include "commands/command_layer_state.h"
#include "commands/text/command_aliases.h"
#include "foundation/messages/message_services.h"
#include "model/services/command_services.h"

namespace kv {

void install_commands_services() {
    message_services().apply_aliases = apply_aliases;
    CommandServices& model = command_services();
    model.set_model_loaded = set_model_loaded;
    model.reset_write_back = reset_write_back;
}

}  // namespace kv
