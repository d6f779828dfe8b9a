// The host's dimension variables as the defaults of a model command: captured
// once when the editing bracket opens, written back when the final undo
// group closes, and forgotten at the end of the command so that the next
// command captures again. Also the dimension style made current by command.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// Mode 2 captures (only while nothing is captured), 3 writes the captured
// values back (only while captured; each variable only when it differs), 4
// empties the captured texts and marks nothing as captured.
void sync_dimension_variables(int mode);
// "_.DIMSTYLE" "_RESTORE" name ("_.DIM" "_RESTORE" name "_EXIT" on release
// 12); "*UNNAMED" stands for the captured style. The command's status; 0 when
// nothing was sent (no such name, or one that breaks the symbol-name rule).
int restore_dimstyle_by_command(const char* name);

// 1 once captured, until mode 4.
std::int32_t dimension_defaults_captured();
// The captured number or text of a variable (its value at load before the
// first capture); 0 or empty for a name outside the capture list.
double captured_dimension_number(const char* name);
const std::string& captured_dimension_text(const char* name);

// The host-layer service slots for the editing bracket and the UCS frame.
void install_dimension_variable_services();
// The values the module loads with.
void reset_dimension_variables();

}  // namespace kv
