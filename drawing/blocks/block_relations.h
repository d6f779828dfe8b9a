// Block relations: the inserts of a block tied to one another. The number
// of constraints made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_inserts();

}  // namespace kv
