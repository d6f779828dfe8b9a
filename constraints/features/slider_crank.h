// Slider-crank recognition: the number of slider-cranks found.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t recognize_slider_crank();

}  // namespace kv
