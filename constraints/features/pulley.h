// Belts over two pulleys recognised and tied together. The number found.
#pragma once

#include <cstdint>

#include "model/object_ref.h"

namespace kv {

std::int32_t recognize_pulley();

// Writes a computed value into the item, current and saved: 1 when it
// wrote, 0 when the item holds that value already or is of a kind it does
// not handle.
std::int32_t apply_computed_value(ObjectRef item, double value);

}  // namespace kv
