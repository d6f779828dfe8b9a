// Bindings of the model's foundation services.
#include "model/foundation_links.h"

#include "foundation/runtime/break_gates.h"
#include "foundation/units/units.h"

namespace kv {

std::int32_t model_units_code() { return units_state().units_code; }

std::int32_t model_default_decimals() {
    // The 8 is the answer whenever get_precision leaves its argument unwritten; the 0.125 in
    // model_unit_fraction serves the same way.
    std::int32_t decimals = 8;
    get_precision(&decimals);
    return decimals;
}

// The precision is read at each call, so a change in units_state shows in the next answer.
std::int32_t model_significant_decimals(double v) { return significant_decimals(v, units_state().decimal_precision); }

double model_unit_fraction() {
    double fraction = 0.125;
    get_unit_fraction(&fraction);
    return fraction;
}

int model_check_loop_break(std::int32_t site) { return check_loop_break(site); }

}  // namespace kv
