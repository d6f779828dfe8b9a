// Origin-line planes and line-to-arc tangent planes. The number of
// constraints made.
#pragma once

#include <cstdint>

namespace kv {

std::int32_t constrain_origin_lines();

}  // namespace kv
