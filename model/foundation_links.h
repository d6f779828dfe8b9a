// The few foundation services the model reads (units code, decimals, the
// loop break gate), gathered in one place so that the model names each of
// them once.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t model_units_code();
// The default decimals of a new value record.
std::int32_t model_default_decimals();
// Decimals that show v as precisely as the module's decimal precision does.
std::int32_t model_significant_decimals(double v);
double model_unit_fraction();
// The loop gate: nonzero once the user broke off (only under run_with_breaks).
int model_check_loop_break(std::int32_t site);

}  // namespace kv
