// The dimension layer's units services: the model's unit system, the display
// precision, and the captured linear scale factor. The foundation's units
// code reaches the first two through its unit services, which
// install_unit_services fills; its scale factor of the dimension being
// handled is the dimension variables' (which fall back on the captured one).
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

// Puts the unit system and the display precision into the foundation's unit
// services.
void install_unit_services();
// Forgets the captured scale factor.
void reset_dimension_units();

}  // namespace kv
