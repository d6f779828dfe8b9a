// Curves tangent to curves, pair by pair over the curve list. The number of
// relations made; the pair-skip counters are put back by reset_curve_pair_skips.
#pragma once

#include <cstdint>

#include "constraints/curves/curve_list.h"

namespace kv {

std::int32_t constrain_curves_tangent(const CurveList& curves);
void reset_curve_pair_skips();

}  // namespace kv
