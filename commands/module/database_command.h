// KVDATABASE, behind the developer lock: loads the selection into a model,
// evaluates it and shows the model's statistics; nothing is written back.
#pragma once

#include <cstdint>

namespace kv {

// What the command shows that comes with later units; each does nothing
// until its unit installs it.
struct DatabaseCommandSlots {
    // The overlay of every viewport.
    void (*draw_overlay)() = [] {};
    // The model statistics dialog; 1 when the drawing is to be redrawn.
    int (*database_dialog)() = [] { return 0; };
};
DatabaseCommandSlots& database_command_slots();

int cmd_kvdatabase();
// The command with the model load it runs (load_model for the command).
int database_command(int (*load)(std::int32_t mode));

}  // namespace kv
