// The command layer's module-wide state as one list of its units' resets.
#pragma once

namespace kv {

void reset_commands_state();

}  // namespace kv
