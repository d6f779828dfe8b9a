// Curves tangent to curves, pair by pair over the curve list. The number of
// relations made; the pair-skip counters are put back by reset_curve_pair_skips.
#pragma once

#include <cstdint>

#include "constraints/curves/curve_list.h"
#include "model/refs/object_ref.h"

namespace kv {

std::int32_t constrain_curves_tangent(const CurveList& curves);
void reset_curve_pair_skips();

// The entry at the position paired with every later entry: a line with the
// later arcs, an arc with every later curve. The sum of the builders'
// results.
std::int32_t constrain_tangent_pairs_from(std::int32_t position, const CurveList& curves);

// The line kept tangent to the arc where it touches it, and the ends where
// they meet shared: 1 when the tangency was made, else 0.
std::int32_t constrain_line_arc_tangent(ObjectRef line, ObjectRef arc);

// The pairs skipped for a feature mark since the last reset, by counter:
// 1 the line-arc builder, 2 the arc-line pair, 3 two touching arcs, 4 two
// arcs before their touch is tested.
std::int32_t curve_pair_skips(int counter);
void count_curve_pair_skip(int counter);

}  // namespace kv
