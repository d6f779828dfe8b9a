// What the command layer provides to the layers below it.
#pragma once

namespace kv {

// Installs the message services of the foundation and the command services
// of the model.
void install_commands_services();
// The slot structs the command layer declares back to their defaults: the
// model command's frame, the database command's, the command setup's and
// the end of command's.
void uninstall_commands_services();

}  // namespace kv
