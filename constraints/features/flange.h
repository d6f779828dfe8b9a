// Two-bolt flange outlines recognised and tied together. The number found.
#pragma once

#include <cstdint>

#include "model/object_ref.h"

namespace kv {

std::int32_t recognize_flange();

// 1 when the centres of the cylinders a and b lie strictly on opposite
// sides of the plane. The code names the caller and is not read.
std::int32_t cylinders_on_opposite_sides(std::int32_t code, ObjectRef plane, ObjectRef a, ObjectRef b);

}  // namespace kv
