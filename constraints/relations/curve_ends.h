// Curves meeting end to end share their end points.
#pragma once

#include <cstdint>

#include "constraints/curves/curve_list.h"
#include "model/refs/object_ref.h"

namespace kv {

// Every LINE and ARC of the list, then every SPLINE of the registry, given
// its end incidences (loop gate 3664; a break ends the walk).
void constrain_curve_ends(const CurveList& curves);

// An arc's ends kept on its own cylinder and plane; an end of a line or arc
// lying on another arc, circle or line (not tangent to it) kept on that
// curve's surfaces; a chord's ends moved onto its arc's cylinder; a
// spline's ends put on the curves they lie on. 1 when any attachment was
// asked for, else 0.
std::int32_t constrain_curve_end(ObjectRef curve);

// The point where the end of line A lies on line B, attached to the plane
// through it normal to B, unless the lines share an end point or are
// perpendicular.
void attach_junction_to_normal_plane(ObjectRef point, ObjectRef line_a, ObjectRef line_b);

// A spline's two ends put on the other curves; 1 when either end was settled.
std::int32_t attach_spline_ends(ObjectRef curve, ObjectRef end1, ObjectRef end2);

// How attach_spline_ends asks the curves about an end: once for all (as the
// load does), or by walking every curve record for each curve record met.
// Both give the same definitions, answers and loop gates.
enum class SplineEndSearch { once_per_end, every_record };
std::int32_t attach_spline_ends_by(ObjectRef curve, ObjectRef end1, ObjectRef end2, SplineEndSearch search);

// 1 when the point is already a member of a curve other than the excluded
// one, or has been defined on the first such curve it lay on in the saved
// geometry; 0 when there is none.
std::int32_t put_point_on_other_curve(ObjectRef excluded, ObjectRef point);

}  // namespace kv
