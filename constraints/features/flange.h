// Two-bolt flange outlines recognised and tied together. The number found.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t recognize_flange();

}  // namespace kv
