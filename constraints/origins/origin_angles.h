// Origin angles of oblique lines, pass 1 or 2.
#pragma once

#include <cstdint>

namespace kv {

void constrain_origins(std::int32_t pass);

}  // namespace kv
