// Units services of the dimension layer in their least form: a fixed unit
// system, the display precision, and the captured default scale factor.
#include "dimensions/units/dimension_units.h"

#include "foundation/units/unit_services.h"

namespace kv {

namespace {
constexpr int32_t kUnitSystem = 2;
constexpr double kMillimetresPerInch = 25.4;
constexpr int32_t kDisplayPrecision = 8;

double& captured_dimlfac() {
    static double dimlfac = 1.0;
    return dimlfac;
}
}  // namespace

void get_unit_system(int32_t* system, double* mm_per_inch) {
    *system = kUnitSystem;
    *mm_per_inch = kMillimetresPerInch;
}

void get_display_precision(int32_t* out) {
    set_decimal_precision(kDisplayPrecision);
    *out = kDisplayPrecision;
}

double current_dimlfac() { return captured_dimlfac(); }

void set_captured_dimlfac(double dimlfac) { captured_dimlfac() = dimlfac; }

void install_unit_services() {
    UnitServices& services = unit_services();
    services.unit_system = get_unit_system;
    services.display_precision = get_display_precision;
}

void reset_dimension_units() { captured_dimlfac() = 1.0; }

}  // namespace kv
