// SPLINE objects: fitted curves read from curved polylines, bound to the
// POINT objects at their two ends. A change that moves those points maps the
// saved curve onto their new positions; the shape between them follows the
// mapping and is never fitted anew.
#pragma once

#include <cstdint>

#include "foundation/geometry/curve_record.h"
#include "model/refs/object_ref.h"

namespace kv {

inline constexpr std::int32_t SPLINE_BETWEEN_POINTS = -2100;

// A new, undefined spline holding copies of the curve as current and saved
// value; the caller keeps its own record.
ObjectRef create_spline(std::int32_t model, const CurveRecord& curve);
// Start and end may be the same point (a closed curve).
int define_spline(ObjectRef spline, ObjectRef start, ObjectRef end);
// The two end points of a defined spline: 1, or 0 leaving both untouched.
int spline_parents(ObjectRef spline, ObjectRef* start, ObjectRef* end);

// A record the caller owns (curve_free).
CurveRecord evaluate_spline_construction(ObjectRef spline);

void install_spline_objects();

}  // namespace kv
