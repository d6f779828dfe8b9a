// The points at curve ends: the load step that gives every loaded line and
// arc POINT objects at its ends (and an arc its centre), so that curves that
// meet share one POINT, and the accessor of a curve's two end points.
#pragma once

#include <cstdint>

#include "foundation/geometry/vectors.h"
#include "model/refs/object_ref.h"

namespace kv {

// A POINT of the current model within UP_LENGTH_TOL of the position in each
// coordinate (a point found not quite there is change-marked by the lookup),
// else a new one there.
ObjectRef find_or_make_point(Vec3 p);

// Redefines every loaded line and arc by its end and centre POINTs; a user
// break ends the step.
void add_points_to_curves();

// The two end POINTs of a LINE, ARC or SPLINE; both null first. 1 when both
// were found.
int get_curve_end_points(ObjectRef curve, ObjectRef* a, ObjectRef* b);

}  // namespace kv
