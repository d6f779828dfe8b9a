// What the units code asks of the dimension layer: the model's unit system,
// the display precision and the scale factor of the dimension being handled.
// The dimension layer installs its answers at the module's initialisation;
// until then the defaults below give the same fixed answers it does.
#pragma once

#include <cstdint>

namespace kv {

void set_decimal_precision(std::int32_t precision);

struct UnitServices {
    // Unit system 2 (inches) and 25.4 millimetres per inch.
    void (*unit_system)(std::int32_t* system, double* mm_per_inch) = [](std::int32_t* system, double* mm_per_inch) {
        *system = 2;
        *mm_per_inch = 25.4;
    };
    // Sets the module's decimal precision to 8 and writes 8.
    void (*display_precision)(std::int32_t* out) = [](std::int32_t* out) {
        set_decimal_precision(8);
        *out = 8;
    };
    // DIMLFAC of the dimension being handled; 1 when nothing was captured.
    double (*current_dimlfac)() = [] { return 1.0; };
};
UnitServices& unit_services();

}  // namespace kv
