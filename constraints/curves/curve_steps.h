// The steps over the curve list: planes tangent to arcs (pairs made, and the
// single tangencies in single_count), the centre planes of dimensions, and
// the count of arcs whose ends show the end pattern.
#pragma once

#include <cstdint>

#include "constraints/curves/curve_list.h"

namespace kv {

std::int32_t constrain_tangent_planes_to_arcs(const CurveList& curves, std::int32_t* single_count);
std::int32_t constrain_dimension_center_planes();
std::int32_t constrain_curve_ends_on_arcs(const CurveList& curves);

// 1 while the centre planes of dimensions are being constrained, else 0: the
// pair builder tags what it builds then with its own tag.
std::int32_t center_plane_step_active();

}  // namespace kv
