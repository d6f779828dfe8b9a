// The host's dimension variables as the defaults of a model command: captured
// once when the editing bracket opens, written back when the final undo
// group closes, and forgotten at the end of the command so that the next
// command captures again. Every dimension record starts from them and every
// accessor falls back on them. Also the dimension style made current by
// command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// Mode 2 captures (only while nothing is captured), 3 writes the captured
// values back (only while captured; each variable only when it differs), 4
// empties the captured texts and marks nothing as captured, 5 reads the
// host's variables again without keeping them (only while captured).
void sync_dimension_variables(int mode);
// "_.DIMSTYLE" "_RESTORE" name ("_.DIM" "_RESTORE" name "_EXIT" on release
// 12); "*UNNAMED" stands for the captured style. The command's status; 0 when
// nothing was sent (no such name, or one that breaks the symbol-name rule).
int restore_dimstyle_by_command(const char* name);
// Sets a text dimension variable when the host's value differs; an empty
// arrow block on release 12 is sent as no block.
void send_dimension_text(const char* name, const std::string& value);
// On release 13 and later sets the captured release-13 variables (DIMDEC,
// DIMALTTD ... DIMUPT and DIMTXSTY), each only when it differs.
void send_r13_dimension_defaults();

// 1 once captured, until mode 4.
std::int32_t dimension_defaults_captured();
// The captured number or text of a variable (its value at load before the
// first capture); 0 or empty for a name outside the capture list. The text
// style is captured as "DIMTXSTY" from release 13 on, as "TEXTSTYLE" on
// release 12.
double captured_dimension_number(const char* name);
const std::string& captured_dimension_text(const char* name);
// The same by the variable's row, for a caller that reads a variable many
// times: the row of a name (one past the last row for a name outside the
// list, where the reads answer 0 or empty).
std::size_t captured_dimension_row(const char* name);
double captured_dimension_number_at(std::size_t row);
const std::string& captured_dimension_text_at(std::size_t row);

double default_dimasz();
double default_dimscale();
// The captured units formats: AUNITS / LUNITS on release 12, DIMAUNIT /
// DIMUNIT on release 13 and later (-1 before the first capture); below
// release 12 angular 0 and linear 2 (decimal).
std::int32_t default_angular_units();
std::int32_t default_linear_units();

// The host-layer service slots for the editing bracket and the UCS frame.
void install_dimension_default_services();
// The values the module loads with.
void reset_dimension_defaults();

}  // namespace kv
