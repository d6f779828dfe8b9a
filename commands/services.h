// What the command layer provides to the layers below it.
#pragma once

namespace kv {

// Installs the message services of the foundation and the command services
// of the model.
void install_commands_services();

}  // namespace kv
