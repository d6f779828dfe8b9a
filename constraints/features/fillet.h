// Rounded corners recognised: the arc follows its lines and radius. The
// number found.
#pragma once

#include <cstdint>

#include "constraints/curves/curve_list.h"

namespace kv {

std::int32_t recognize_fillet(const CurveList& curves);

}  // namespace kv
