// The dimension-constraint driver: the relations between the loaded curves,
// planes, cylinders and value items. The number of relations made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t generate_dimension_constraints();

}  // namespace kv
