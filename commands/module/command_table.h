// The module's command table: one LISP command "C:kv..." per row, the row
// index being the function code the host hands back when the command runs.
// Rows 0 to 8 are the model commands, which load the selection into the model
// inside the editing bracket; rows 9 to 54 are the utility commands.
#pragma once

#include <array>

namespace kv {

inline constexpr int kCommandCount = 55;
inline constexpr int kModelCommandCount = 9;

struct CommandEntry {
    const char* name;  // "C:kvdim"
    int (*handler)();  // answers RTNORM
};

const std::array<CommandEntry, kCommandCount>& command_table();

// Resets the model state, then defines every row with ads_defun: RTNORM, or
// RTERROR at the first refusal (the rows before it stay defined).
int register_commands();
// ads_undef for every row; RTNORM.
int unregister_commands();

// The command chosen at the command menu, run inside the utility command that
// showed it: 1 KVDIM, 2 KVSET, 3 KVORIG, 4 KVCOLOR, 5 KVABOUT, 6 KVVAR, 91 the
// short command listing; 1 for these, 0 for any other choice.
int run_settings_choice(int choice);

}  // namespace kv
