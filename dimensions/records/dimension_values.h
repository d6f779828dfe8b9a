// The parts of a dimension's value that its text gives: the nominal value
// kept in the record, the upper and lower deviations kept in its dimension
// variables, and the switch to limits.
#pragma once

#include <cstdint>

namespace kv {

// which 0 stores the record's size (the value its text gives); 1 and -1
// store |value| as the upper (DIMTP) and lower (DIMTM) deviation, make the
// record's tolerance mode 182 (deviations) and, when DIMLIM is 0 and the
// value is not 0, set DIMTOL to 1. Nothing for a bad index or another which.
void store_dimension_value_part(std::int32_t index, std::int32_t which, double value);
// What store_dimension_value_part keeps for that which; 0.0 for a bad index,
// a record without dimension variables (for 1 and -1) or another which.
double get_dimension_value_part(std::int32_t index, std::int32_t which);
// Tolerance mode 184 (limits), DIMTOL 0, DIMLIM 1.
void set_limits_mode(std::int32_t index);

}  // namespace kv
