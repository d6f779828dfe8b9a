// The number of relations the builders made since the driver's last start;
// every builder raises it (also outside a run), and the driver reads it.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t& dimension_constraint_count();

}  // namespace kv
