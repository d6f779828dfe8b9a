// Setting a text dimension variable the way the host wants it set: DIMSTYLE
// by restoring the style by command, the arrow blocks through the DIM
// command on release 12, everything else directly.
#pragma once

namespace kv {

// The host's status; 0 when nothing was sent (a block or style name that
// breaks the symbol-name rule is refused).
int set_dim_string_var(const char* name, const char* value);

}  // namespace kv
