// The dimension layer's units services that the foundation's units code asks
// for: the model's unit system, the display precision, and the linear scale
// factor of the dimension being handled. This header is the one place where
// the foundation reaches up into the dimension layer.
#pragma once

#include <cstdint>

namespace kv {

// Unit system 2 (inches) and 25.4 millimetres per inch.
void get_unit_system(int32_t* system, double* mm_per_inch);
// Sets the module's decimal precision to 8 and writes 8.
void get_display_precision(int32_t* out);

// DIMLFAC of the dimension being handled; until dimension entities are read
// that is the value captured from the drawing's defaults (1 when none was).
double current_dimlfac();
void set_captured_dimlfac(double dimlfac);

}  // namespace kv
