// Arcs at break lines: arcs cut by a break line are tied to it.
// The number of constraints made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_arcs_to_break_lines();

}  // namespace kv
