// Belts over two pulleys recognised and tied together. The number found.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t recognize_pulley();

}  // namespace kv
