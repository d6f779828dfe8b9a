// Curves meeting end to end share their end points.
#pragma once

#include <cstdint>

#include "constraints/curves/curve_list.h"

namespace kv {

void constrain_curve_ends(const CurveList& curves);

}  // namespace kv
